#include "platform/vcl/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {
// Set last, so the caller finds the cause in errno whatever the clean-up before did to it.
bool fail(std::string* error, const std::string& what, int code)
{
    if (error)
        *error = what + ": " + std::strerror(code);
    errno = code;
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

// Creates "<target>.<six letters>" with O_EXCL, so the kernel applies the umask to `mode` (mkstemp
// would always give 0600).
int createTemporary(const std::filesystem::path& target, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> counter {0};
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned long long seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<unsigned long long>(::getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long value = seed + 7919ULL * counter.fetch_add(1);
        std::string suffix;
        for (int i = 0; i < 6; ++i, value /= 62)
            suffix += letters[value % 62];
        name = target.string() + "." + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself survive a crash; a folder that cannot be flushed costs only that.
void flushFolder(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string* error, NewFile newFile)
{
    if (path.empty() || !path.has_filename())
        return fail(error, "no file name", EINVAL);
    // Write beside the file a link points to, so the link stays a link.
    std::error_code ec;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, ec))
        target = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        target = path;
    const std::string name = target.string();

    std::string temporary;
    Descriptor fd(createTemporary(target, newFile == NewFile::OwnerOnly ? 0600 : 0666, temporary));
    if (fd.get() < 0)
        return fail(error, "cannot create a file beside " + name, errno);
    auto abandon = [&](const std::string& what, int code) {
        fd.close();
        ::unlink(temporary.c_str());
        return fail(error, what, code);
    };

    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return abandon("cannot replace " + name, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        // Another owner is kept where the process may give the file away (as root); else it is ours.
        if (::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd.get(), static_cast<uid_t>(-1), existing.st_gid);
        if (::fchmod(fd.get(), existing.st_mode & 07777) != 0)
            return abandon("cannot give the permissions of " + name + " to its new content", errno);
    }

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon("cannot write " + name, n < 0 ? errno : ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return abandon("cannot write " + name, errno);
    if (fd.close() != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot write " + name, code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace " + name, code);
    }
    flushFolder(target);
    return true;
}

} // namespace vcl
