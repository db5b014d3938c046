// Feeds arbitrary bytes to the language-file reader, stored plain and scrambled, and every text it
// yields to the structure check and the escape decoding.
#include "monitor/translator/LanguageFile.h"
#include "monitor/translator/TranslationCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool scrambled : {false, true}) {
        const monitor::LanguageFile file = monitor::ReadLanguageFile({data, size}, scrambled);
        for (const auto& line : file.lines) {
            for (const auto& text : line) {
                monitor::TranslationStructureMatches(line.front(), text);
                monitor::DecodeEscapes(text);
            }
        }
    }
    return 0;
}
