// Outside bytes through the reader of binary language files: whatever the lengths claim, the reader
// takes only entries that lie inside the file.
#include "implementation/dtmbaselibrary/BinaryLanguageFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const BinaryLanguageFile file = ParseBinaryLanguageFile(std::span<const std::uint8_t>(data, size));
    if (file.languageId.has_value() != (size > 4))
        std::abort();
    // Each entry took its two lengths, its two texts and at least the first byte of each terminator.
    std::uint64_t used = 4;
    for (const auto& [key, text] : file.entries)
        used += 4 + 2 * static_cast<std::uint64_t>(key.size()) + 2 + 4 + 2 * static_cast<std::uint64_t>(text.size()) + 2;
    if (!file.entries.empty() && used > size + 1)
        std::abort();
    return 0;
}
