// Outside bytes through the framework's readers: the length-prefixed text of a data-set stream and
// the number and byte-array parsers that read attribute texts of FDT documents.
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/com/ComPtr.h"
#include "platform/com/StreamBytes.h"

#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const com::ComPtr<IStream> stream = com::streamOf(data, size);
    if (!stream)
        return 0;
    try {
        const _bstr_t text = CStringUtilities::ReadFromStream(stream.get());
        // What was read is at most what the stream held after its count.
        if (size < 4 || text.length() * 2u > size - 4)
            std::abort();
    } catch (const std::exception&) {
    }

    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const auto attempt = [](auto&& parse) {
        try {
            parse();
        } catch (const std::exception&) {
        }
    };
    attempt([&] { CConversions::to_long(text.c_str(), 0); });
    attempt([&] { CConversions::to_unsigned_long(text.c_str(), 16); });
    attempt([&] { CConversions::to_unsigned_char(text.c_str(), 10); });
    attempt([&] { CConversions::to_bool(text.c_str()); });
    attempt([&] {
        CBinaryData bytes;
        bytes.AssignFromText(text.c_str(), true);
        if (bytes.GetSize() != 0)
            CConversions::to_hex_string(bytes.GetData(), bytes.GetSize());
    });
    return 0;
}
