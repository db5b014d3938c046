#pragma once
// The traffic viewer's lines: the newest 10000 lines of the traffic log, the filtered view of them,
// and the log files (saved, loaded, or written line by line while "Save directly to file" is on).
// Log files have CR LF line ends; loading also takes LF alone.
#include <cstddef>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

class TrafficLogBook {
public:
    static constexpr std::size_t MaxLines = 10000;

    // Appends a line, dropping the oldest when the book is full, and writes it to the auto-save file.
    void Add(std::string line);
    void Clear() { lines_.clear(); }
    const std::deque<std::string>& Lines() const { return lines_; }
    // The lines whose lower-case text matches the lower-case filter (WildcardMatch); all for an
    // empty filter.
    std::vector<std::string> Filtered(std::string_view filter) const;

    // Replaces the lines by those of the file (its last MaxLines lines). False, with the lines kept,
    // when the file cannot be read.
    bool Load(const std::filesystem::path& path);

    // Creates the file, writes every line to it and keeps it open for the lines that follow. False
    // when it cannot be created (auto-save is then off).
    bool StartAutoSave(const std::filesystem::path& path);
    void StopAutoSave();
    bool AutoSaving() const { return autoSave_.is_open(); }
    // Hands the lines written since the last flush to the file.
    void Flush();

private:
    std::deque<std::string> lines_;
    std::ofstream autoSave_;
};

// Writes `head` and then `lines` to the file, each with CR LF. False when it cannot be written.
bool SaveLogFile(const std::filesystem::path& path, const std::vector<std::string>& head,
                 const std::vector<std::string>& lines);

// "QVM_driver_YYYY-mm-dd_hh-nn-ss_<kind>" for the given local time.
std::string LogFileName(const std::tm& localTime, std::string_view kind);

std::string ToLower(std::string_view text);

} // namespace quandrix
