#include "platform/vcl/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int close()
    {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};
} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string* error)
{
    if (path.empty() || !path.has_filename()) {
        errno = EINVAL;
        return fail(error, "no file name");
    }
    // Write beside the file a link points to, so the link stays a link.
    std::error_code ec;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, ec))
        target = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        target = path;

    std::string temporary = target.string() + ".XXXXXX";
    Descriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0)
        return fail(error, "cannot create " + temporary);
    auto abandon = [&](const std::string& what) {
        const bool result = fail(error, what);
        fd.close();
        ::unlink(temporary.c_str());
        return result;
    };

    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        ::fchmod(fd.get(), existing.st_mode & 07777);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon("cannot write " + temporary);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return abandon("cannot flush " + temporary);
    if (fd.close() != 0) {
        ::unlink(temporary.c_str());
        return fail(error, "cannot close " + temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const bool result = fail(error, "cannot replace " + target.string());
        ::unlink(temporary.c_str());
        return result;
    }
    return true;
}

} // namespace vcl
