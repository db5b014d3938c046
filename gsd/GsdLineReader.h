#pragma once
// Cuts the bytes of a GSD file into lines the way a text-mode read does: a line ends at a line feed,
// a carriage return right before that line feed belongs to the line end, and a last line without a
// line feed is a line as well. Lines and line counts beyond the converter's limits refuse the whole
// file with a message naming the limit; nothing is ever cut or split.
//
// The reader is fed in pieces, so a file is never held twice and a file of one endless line is
// refused as soon as that line passes the limit.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wendelor {

class GsdLineReader {
public:
    GsdLineReader(std::size_t maxLineLength, std::size_t maxLineCount);

    // Takes the next bytes of the file; false once the file has been refused.
    bool Feed(std::string_view bytes);
    // Ends the file; false when it has been refused.
    bool Finish();

    bool Refused() const { return !refusal_.empty(); }
    // The message explaining the refusal; empty while the file is accepted.
    const std::string& RefusalText() const { return refusal_; }
    std::vector<std::string> TakeLines() { return std::move(lines_); }

private:
    bool EndLine(bool lineFeedSeen);
    void Refuse(std::string text);

    std::size_t maxLineLength_;
    std::size_t maxLineCount_;
    std::vector<std::string> lines_;
    std::string current_;
    std::string refusal_;
};

} // namespace wendelor
