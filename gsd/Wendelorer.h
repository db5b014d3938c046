#pragma once
// The GSD converter: holds the lines of one GSD file and turns a PROFIBUS PA description into a DP
// description by a line-oriented edit. Keyword lines are found by prefix patterns, commented out with
// ";Adapted" behind them, and replacement lines marked ";Added" are put in. Nothing else of the GSD
// syntax is understood, so lines the converter does not know pass through unchanged.
//
// Failures come back as -1; the few that the user must hear about also go to the message sink.
#include "driver/common/SyntaxParser.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wendelor {

class Wendelorer {
public:
    // Flags of InsertLine.
    static constexpr int InsertAfter = 1;
    static constexpr int AppendAdded = 2;

    using MessageSink = std::function<void(std::string_view caption, std::string_view text)>;

    Wendelorer() = default;

    // Where error messages go (the window shows them in a message box); without a sink they are dropped.
    void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }

    // Reads the file's lines, replacing the lines held. -1 when it cannot be opened or read (silently),
    // or when it is refused for a line or a line count beyond the limits (with a message); the lines
    // held before stay in all these cases.
    int ReadGsdFile(const std::filesystem::path& path);
    // The same reading over bytes already in memory.
    int ReadGsdText(std::string_view bytes);

    // Converts the lines held; 0, or -1 after an error message with nothing changed.
    int ConvertGsd();

    // Writes every line followed by CR LF; -1 when the file cannot be written completely, and then a file
    // that was there keeps its old content.
    int WriteGsdFile(const std::filesystem::path& path) const;
    // The bytes WriteGsdFile writes.
    std::string GsdText() const;

    // Index of the first line the pattern matches from its first character, or -1. The parser keeps
    // the values of the matching line.
    int FindLine(std::string_view pattern);
    // Puts the text in before the line at `index` (after it with InsertAfter), with ";Added" behind it
    // with AppendAdded; -1 for an index outside the lines.
    int InsertLine(int index, std::string text, int flags);
    // Turns line `index` into ";<line>  ;Adapted". The first line is never commented out (0, unchanged);
    // a keyword found there keeps its line and the conversion still puts its replacement after it.
    int CommentOutLine(int index);
    // FindLine, then CommentOutLine on the line found; the index found, or -1.
    int CommentOutFirst(std::string_view pattern);

    // The identifier of the last converted file that had one; 0 before the first.
    int IdentNumber() const { return identNumber_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The output name proposed for a device identifier: "ZEV_%04X.GSD".
    static std::string OutputFileName(int identNumber);

private:
    void Report(std::string_view text) const;
    // Puts each line in after position index, index + 1, ... in turn, so they follow one another.
    template <std::size_t N>
    void InsertAfterEach(int index, const std::array<std::string_view, N>& lines);
    void CommentOutBlock(std::string_view beginPattern);

    int identNumber_ = 0;
    std::vector<std::string> lines_;
    quandrix::SyntaxParser parser_;
    MessageSink sink_;
};

} // namespace wendelor
