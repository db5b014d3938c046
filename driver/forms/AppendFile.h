#pragma once
// A log file that grows at its end as lines come, written with plain write() calls so a write that
// fails (a full disk) is known at once and with its reason: the viewer's "Save directly to file".
// A write that the file does not take whole is cut back to its last whole line, so the file never
// ends in half a line.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quandrix {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile() { Close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file for writing at its end, creating it (under the umask) when it is not there.
    // False, with the reason in `error` when given, when it cannot be opened.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes `bytes`, whose lines end at the offsets `lineEnds` (ascending, the last one bytes.size()),
    // at the end of the file. False, with the system's reason ("File too large") in `error` when given,
    // when the file did not take them all: it is then cut back to the end of the last of these lines it
    // took whole (or to where it ended before), so it holds whole lines only.
    bool Write(std::string_view bytes, std::span<const std::size_t> lineEnds, std::string* error = nullptr);
    void Close();

private:
    int fd_ = -1;
};

} // namespace quandrix
