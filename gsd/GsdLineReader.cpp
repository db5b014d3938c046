#include "gsd/GsdLineReader.h"

#include "gsd/GsdTexts.h"

#include <cstdio>

namespace wendelor {

GsdLineReader::GsdLineReader(std::size_t maxLineLength, std::size_t maxLineCount)
    : maxLineLength_(maxLineLength), maxLineCount_(maxLineCount)
{
}

bool GsdLineReader::Feed(std::string_view bytes)
{
    while (!Refused() && !bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // One byte over the limit may still be the carriage return of a CR LF line end; more is
        // too long whatever follows, so the rest of the line is not even taken in.
        if (current_.size() + piece.size() > maxLineLength_ + 1) {
            current_.append(piece.substr(0, maxLineLength_ + 2 - current_.size()));
            EndLine(false);
            break;
        }
        current_.append(piece);
        if (end == std::string_view::npos)
            break;
        EndLine(true);
        bytes.remove_prefix(end + 1);
    }
    return !Refused();
}

bool GsdLineReader::Finish()
{
    if (!Refused() && !current_.empty())
        EndLine(false);
    return !Refused();
}

bool GsdLineReader::EndLine(bool lineFeedSeen)
{
    if (lineFeedSeen && !current_.empty() && current_.back() == '\r')
        current_.pop_back();
    if (current_.size() > maxLineLength_) {
        char text[160];
        std::snprintf(text, sizeof text, kLineTooLong, static_cast<int>(lines_.size() + 1),
                      static_cast<int>(maxLineLength_));
        Refuse(text);
        return false;
    }
    if (lines_.size() >= maxLineCount_) {
        char text[160];
        std::snprintf(text, sizeof text, kTooManyLines, static_cast<int>(maxLineCount_));
        Refuse(text);
        return false;
    }
    lines_.push_back(std::move(current_));
    current_.clear();
    return true;
}

void GsdLineReader::Refuse(std::string text)
{
    refusal_ = std::move(text);
    lines_.clear();
    current_.clear();
}

} // namespace wendelor
