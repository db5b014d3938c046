/*
 * Keeps log lines in a queue and mirrors new ones into an auto-save file. Add puts a line in the
 * queue and, while auto-save is open and follows, also in a waiting buffer that Flush writes in
 * one go. Starting auto-save writes the whole queue first and then opens the file for appending,
 * so the buffer carries just what came later. Filtering returns copies and leaves the queue alone.
 */
#include "driver/forms/TrafficLogBook.h"

#include "driver/forms/WildcardMatch.h"
#include "platform/vcl/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace quandrix {

namespace {
constexpr std::string_view LineEnd = "\r\n";

template <typename Lines>
void AddLines(std::string& text, const Lines& lines)
{
    for (const std::string& line : lines) {
        text += line;
        text += LineEnd;
    }
}

// Replaces the file with the text; false, with the system's reason alone (the forms name the file
// themselves) in `error` when given.
bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string* error)
{
    if (vcl::WriteFileAtomically(path, text, nullptr, vcl::NewFile::Ordinary))
        return true;
    if (error != nullptr)
        *error = std::strerror(errno);
    return false;
}
} // namespace

std::string ToLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void TrafficLogBook::Add(std::string line)
{
    // The text is copied here because the line is moved into the queue below. The offsets count
    // the line ends: "ab" then "c" gives 7 bytes with ends 4 and 7.
    if (autoSave_.IsOpen() && options_.autoSaveFollows) {
        unsaved_ += line;
        unsaved_ += LineEnd;
        unsavedEnds_.push_back(unsaved_.size());
    }
    // Dropping before adding keeps the size within maxLines. With maxLines 0 Full is false, so an
    // empty queue is not popped.
    if (Full(lines_.size()))
        lines_.pop_front();
    lines_.push_back(std::move(line));
}

std::vector<std::string> TrafficLogBook::Filtered(std::string_view filter) const
{
    std::vector<std::string> shown;
    // Here a filter of blanks trims to nothing and shows all lines; in the other mode it must be
    // found in the line.
    if (options_.exactCaseFilter) {
        const std::string_view trimmedFilter = Trimmed(filter);
        for (const std::string& line : lines_)
            if (trimmedFilter.empty() || WildcardMatch(Trimmed(line), trimmedFilter))
                shown.push_back(line);
        return shown;
    }
    const std::string lowerFilter = ToLower(filter);
    for (const std::string& line : lines_)
        if (lowerFilter.empty() || WildcardMatch(ToLower(line), lowerFilter))
            shown.push_back(line);
    return shown;
}

bool TrafficLogBook::Load(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::deque<std::string> loaded;
    std::string line;
    while (std::getline(file, line)) {
        // The file is read as binary, so the CR of a CR LF end is still there and is removed by
        // hand.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Full(loaded.size()))
            loaded.pop_front();
        loaded.push_back(std::move(line));
    }
    // Reaching the end of the file is normal; bad() reports a real read error, and lines_ is still
    // untouched at this point.
    if (file.bad())
        return false;
    lines_ = std::move(loaded);
    return true;
}

bool TrafficLogBook::StartAutoSave(const std::filesystem::path& path, std::string* error)
{
    // Must come first: it empties the waiting buffer, whose lines are also in the queue and would
    // otherwise reach the new file twice.
    StopAutoSave();
    std::string text;
    AddLines(text, lines_);
    return WriteWhole(path, text, error) && autoSave_.Open(path, error);
}

void TrafficLogBook::StopAutoSave()
{
    Flush();
    autoSave_.Close();
    unsaved_.clear();
    unsavedEnds_.clear();
}

bool TrafficLogBook::Flush(std::string* error)
{
    if (!autoSave_.IsOpen() || unsaved_.empty())
        return true;
    const bool written = autoSave_.Write(unsaved_, unsavedEnds_, error);
    // Cleared after a failure too, so a failed batch is not sent again.
    unsaved_.clear();
    unsavedEnds_.clear();
    if (!written)
        autoSave_.Close();
    return written;
}

bool SaveLogFile(const std::filesystem::path& path, const std::vector<std::string>& head,
                 const std::vector<std::string>& lines, std::string* error)
{
    std::string text;
    AddLines(text, head);
    AddLines(text, lines);
    return WriteWhole(path, text, error);
}

std::string LogFileName(const std::tm& localTime, std::string_view kind, std::string_view prefix)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &localTime);
    return std::string(prefix) + std::string(stamp) + "_" + std::string(kind);
}

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    // For " ab " first is 1 and the last non-blank is 2, so two characters are kept.
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace quandrix
