// Writes a language file as the monitor reads it from a UTF-8 table: "Key<TAB>Language 1<TAB>..." as the
// header, then one line per English text with its translations. The output is UTF-16 (low byte first,
// with its signature), scrambled with the language-file key. Every line must have as many columns as
// the header; a table that is no UTF-8 or has a short line is refused.
//   zx-mklang <table.txt> <lang.<name>.dat>
#include "monitor/translator/TranslatorFormat.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// UTF-8 to UTF-16 code units; false on a malformed sequence or a character outside 16 bits.
bool ToUtf16(const std::string& text, std::vector<std::uint16_t>& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (byte < 0x80) {
            code = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(static_cast<std::uint16_t>(code));
        i += length;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zx-mklang <table.txt> <lang.<name>.dat>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zx-mklang: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t columns = 0;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < table.size();) {
        std::size_t end = table.find('\n', start);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = table.substr(start, end - start);
        ++lineNumber;
        std::size_t tabs = 0;
        for (char c : line)
            tabs += c == '\t';
        if (lineNumber == 1)
            columns = tabs;
        if (columns == 0 || tabs != columns || line.find('\r') != std::string::npos) {
            std::fprintf(stderr, "zx-mklang: %s:%zu: %zu columns, the header has %zu (or a carriage return)\n", argv[1],
                         lineNumber, tabs + 1, columns + 1);
            return 1;
        }
        start = end + 1;
    }
    std::vector<std::uint16_t> units{0xFEFF};
    if (!ToUtf16(table, units)) {
        std::fprintf(stderr, "zx-mklang: %s is no UTF-8 text\n", argv[1]);
        return 1;
    }
    if (units.back() != '\n')
        units.push_back('\n');
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (std::uint16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>((i + monitor::langfile::kScrambleKey) & 0xFF);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "zx-mklang: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
