#include "driver/forms/AppendFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quandrix {

namespace {
bool Fail(std::string* error, int code)
{
    if (error != nullptr)
        *error = std::strerror(code);
    return false;
}
} // namespace

bool AppendFile::Open(const std::filesystem::path& path, std::string* error)
{
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return fd_ >= 0 || Fail(error, errno);
}

bool AppendFile::Write(std::string_view bytes, std::span<const std::size_t> lineEnds, std::string* error)
{
    if (fd_ < 0)
        return Fail(error, EBADF);
    // Where the file ends now: what a failed write adds beyond its last whole line is cut off again.
    const off_t start = ::lseek(fd_, 0, SEEK_END);
    std::size_t taken = 0;
    while (taken < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + taken, bytes.size() - taken);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would never end the loop: the disk has no room.
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            const auto whole = std::upper_bound(lineEnds.begin(), lineEnds.end(), taken);
            const std::size_t kept = whole == lineEnds.begin() ? 0 : *std::prev(whole);
            if (start >= 0 && kept < taken)
                (void)::ftruncate(fd_, start + static_cast<off_t>(kept));
            return Fail(error, code);
        }
        taken += static_cast<std::size_t>(n);
    }
    return true;
}

void AppendFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace quandrix
