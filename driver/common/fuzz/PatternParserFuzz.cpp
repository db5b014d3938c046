// Feeds arbitrary bytes to the command recogniser and to the pattern matcher: the first line is used
// as a pattern and the rest as the text, so both sides of the parser see hostile input.
#include "driver/common/QVMParser.h"
#include "driver/common/QvmLanguage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    quandrix::QVMParser parser;
    quandrix::RecognizeQvmCommand(parser, input);

    const std::size_t split = input.find('\n');
    if (split != std::string_view::npos) {
        parser.Parse(input.substr(split + 1), input.substr(0, split));
        for (int i = 0; i < parser.ResultCount(); ++i)
            quandrix::SyntaxParser::TextToNumber(parser.Result(i));
    }
    return 0;
}
