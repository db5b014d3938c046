// Any bytes as a GSD file: reading must refuse or accept them without reading past them, and a file
// that is accepted must convert (or be refused) and write out again.
#include "gsd/Wendelorer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wendelor::Wendelorer converter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (converter.ReadGsdText(bytes) == 0) {
        const int before = converter.LineCount();
        if (converter.ConvertGsd() == 0 && converter.LineCount() < before + 1)
            __builtin_trap();
        (void)converter.GsdText();
    }
    return 0;
}
