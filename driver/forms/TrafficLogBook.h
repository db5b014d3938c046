#pragma once
// The traffic viewer's lines: the newest 10000 lines of the traffic log, the filtered view of them,
// and the log files (saved, loaded, or written line by line while "Save directly to file" is on).
// Log files have CR LF line ends; loading also takes LF alone.
#include "driver/forms/AppendFile.h"

#include <cstddef>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

// How a program's log viewer keeps and shows its lines. The driver's viewer keeps its newest 10000
// lines, filters without regard to case and writes every new line to the auto-save file; the module
// updater's keeps every line, filters the trimmed lines with exact case and writes only the lines
// present when auto-save starts.
struct LogBookOptions {
    std::size_t maxLines = 10000; // 0: no limit
    bool exactCaseFilter = false;
    bool autoSaveFollows = true;
    std::string fileNamePrefix = "QVM_driver_";
};

class TrafficLogBook {
public:
    static constexpr std::size_t MaxLines = 10000;

    TrafficLogBook() = default;
    explicit TrafficLogBook(LogBookOptions options) : options_(std::move(options)) { }
    // The auto-save file gets the lines still waiting.
    ~TrafficLogBook() { StopAutoSave(); }
    const LogBookOptions& Options() const { return options_; }

    // Appends a line, dropping the oldest when the book is full; the auto-save file gets it at the
    // next Flush.
    void Add(std::string line);
    void Clear() { lines_.clear(); }
    const std::deque<std::string>& Lines() const { return lines_; }
    // The lines whose lower-case text matches the lower-case filter (WildcardMatch); all for an
    // empty filter. With exactCaseFilter: the lines whose trimmed text matches the trimmed filter.
    std::vector<std::string> Filtered(std::string_view filter) const;

    // Replaces the lines by those of the file (its last MaxLines lines). False, with the lines kept,
    // when the file cannot be read.
    bool Load(const std::filesystem::path& path);

    // Writes every line to the file in one piece (a file that was there keeps its old content when
    // that fails) and keeps it open for the lines that follow. False, with the system's reason in
    // `error` when given, when it cannot be written or opened (auto-save is then off).
    bool StartAutoSave(const std::filesystem::path& path, std::string* error = nullptr);
    // Hands the lines still waiting to the file as Flush does (a failure is not told: the user stopped
    // saving) and closes it.
    void StopAutoSave();
    bool AutoSaving() const { return autoSave_.IsOpen(); }
    // Hands the lines added since the last flush to the file, all in one write. False, with the
    // system's reason in `error` when given, when the file did not take them all (a full disk): the
    // file then ends with the last of them it took whole, and auto-save is off.
    bool Flush(std::string* error = nullptr);

private:
    bool Full(std::size_t count) const { return options_.maxLines != 0 && count >= options_.maxLines; }

    LogBookOptions options_;
    std::deque<std::string> lines_;
    AppendFile autoSave_;
    // The lines added since the last flush, with their line ends, and where each line ends in it.
    std::string unsaved_;
    std::vector<std::size_t> unsavedEnds_;
};

// Writes `head` and then `lines` to the file, each with CR LF, in one piece: a file that was there
// keeps its old content when that fails. False, with the system's reason in `error` when given, when
// it cannot be written.
bool SaveLogFile(const std::filesystem::path& path, const std::vector<std::string>& head,
                 const std::vector<std::string>& lines, std::string* error = nullptr);

// "QVM_driver_YYYY-mm-dd_hh-nn-ss_<kind>" for the given local time (another prefix when given).
std::string LogFileName(const std::tm& localTime, std::string_view kind, std::string_view prefix = "QVM_driver_");

// The text without leading and trailing blanks, tabs and line ends.
std::string_view Trimmed(std::string_view text);

std::string ToLower(std::string_view text);

} // namespace quandrix
