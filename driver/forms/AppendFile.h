#pragma once
// A log file that grows at its end as lines come, written with plain write() calls so a write that
// fails (a full disk) is known at once and with its reason: the viewer's "Save directly to file".
#include <filesystem>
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
    // Writes every byte; false, with the system's reason ("File too large") in `error` when given, when
    // the file did not take them all. What was written before the failure stays in the file.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    void Close();

private:
    int fd_ = -1;
};

} // namespace quandrix
