// Feeds arbitrary bytes to the package reader as a ".pkg" file: it must end with a result code
// and never read outside what it was given.
#include "monitor/package/ZanDrolixPackage.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int code = 0;
    std::string text;
    package::ZanDrolixPackage reader(in, "fuzz.pkg", &code, &text);
    if (code == 0 && reader.GetApplicationLength() > 0) {
        volatile std::uint8_t first = reader.GetApplication()[0];
        (void)first;
    }
    return 0;
}
