#pragma once
// The pattern parser of the QVM command language: SyntaxParser plus the two tokens of the language,
// a parameter path ("<qvmprmname>") and a hex dump ("<Hexdump>").
//
// A path or hex dump that does not parse still counts as a matched token but stores no result, so a
// command whose pattern matched with one result fewer than its argument count had a malformed
// argument; the dispatcher answers it with "#Wrongformat".
#include "driver/common/SyntaxParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quandrix {

class QVMParser : public SyntaxParser {
public:
    static constexpr std::size_t MaxPathElements = 10;
    static constexpr std::size_t MaxPathElementLength = 79;
    static constexpr std::size_t MaxHexDumpBytes = 249;
    // "0x" and 498 digits: one more than the other result texts may hold.
    static constexpr std::size_t MaxHexDumpText = 2 + 2 * MaxHexDumpBytes;

    // The elements of the last "<qvmprmname>", as written (blanks and quotes removed).
    const std::vector<std::string>& PathElements() const { return path_; }
    int PathElementCount() const { return static_cast<int>(path_.size()); }
    // The bytes of the last "<Hexdump>".
    const std::vector<std::uint8_t>& HexDumpBytes() const { return hexDump_; }

protected:
    int MatchCustomToken(std::string_view token, std::string_view text, std::size_t& position) override;

private:
    int MatchParameterPath(std::string_view text, std::size_t& position);
    int MatchHexDump(std::string_view text, std::size_t& position);

    std::vector<std::string> path_;
    std::vector<std::uint8_t> hexDump_;
};

} // namespace quandrix
