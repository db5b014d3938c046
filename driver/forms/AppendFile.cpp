#include "driver/forms/AppendFile.h"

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

bool AppendFile::Write(std::string_view bytes, std::string* error)
{
    if (fd_ < 0)
        return Fail(error, EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would never end the loop: the disk has no room.
        if (n <= 0)
            return Fail(error, n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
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
