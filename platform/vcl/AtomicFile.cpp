#include "platform/vcl/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vcl {

namespace {

namespace fs = std::filesystem;

// The letters of a temporary file's suffix: "<name>.<six of these>".
constexpr char SuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t SuffixLength = 6;
// As many links as the system follows on one path.
constexpr int MaxLinks = 40;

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

// What went wrong while the new content was written: the text and the system's code.
struct Failure {
    std::string what;
    int code = 0;
};

// Writes the new content into the temporary file for `name`; false with the failure.
using Fill = std::function<bool(int fd, const std::string& name, Failure& failure)>;

// 0 once all bytes are written, else the system's code.
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The text of a link; false (errno set) when it cannot be read.
bool readLink(const fs::path& link, std::string& text)
{
    text.assign(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0)
        return false;
    if (static_cast<std::size_t>(n) == text.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    text.resize(static_cast<std::size_t>(n));
    return true;
}

// The file `path` names once its links are followed: `path` itself when it is no link, else the file
// the last link of the chain points to, which need not exist yet, named through its folder's real
// path. A relative link is joined to the folder its link is in, not simplified: ".." after a folder
// that is itself a link leads where the system takes it.
bool followLinks(const fs::path& path, fs::path& target, std::string* error)
{
    fs::path current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (links == MaxLinks)
            return fail(error, "cannot follow the links from " + path.string(), ELOOP);
        std::string text;
        if (!readLink(current, text))
            return fail(error, "cannot read the link " + current.string(), errno);
        const fs::path next(text);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    if (current == path) {
        target = path;
        return true;
    }
    const fs::path folder = current.has_parent_path() ? current.parent_path() : fs::path(".");
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    if (ec)
        return fail(error, "cannot write " + path.string() + ": its link points into " + folder.string(), ec.value());
    target = real / current.filename();
    return true;
}

// Creates "<target>.<six letters>" with O_EXCL, so the kernel applies the umask to `mode` (mkstemp
// would always give 0600).
int createTemporary(const fs::path& target, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> counter {0};
    constexpr std::size_t letters = sizeof SuffixLetters - 1;
    unsigned long long seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<unsigned long long>(::getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long value = seed + 7919ULL * counter.fetch_add(1);
        std::string suffix;
        for (std::size_t i = 0; i < SuffixLength; ++i, value /= letters)
            suffix += SuffixLetters[value % letters];
        name = target.string() + "." + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    errno = EEXIST;
    return -1;
}

// A name createTemporary gives for the file named `base`.
bool temporaryName(std::string_view name, std::string_view base)
{
    return name.size() == base.size() + 1 + SuffixLength && name.substr(0, base.size()) == base &&
           name[base.size()] == '.' && name.substr(base.size() + 1).find_first_not_of(SuffixLetters) == std::string_view::npos;
}

// A save under way marks its temporary file with the sticky bit (which means nothing on a file, and
// which no program sets on one) only once it holds the file's lock, and takes the mark off before it
// lets the lock go. A file of ours that bears the mark while its lock is free is what a killed save
// left. A file with another link is someone's copy.
bool markedTemporary(const struct stat& info)
{
    return S_ISREG(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

// Removes what killed saves of `target` left beside it; a save under way (its lock held), a file of
// another's and a look-alike the user made (without the mark) stay.
void removeLeftovers(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const int at = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat seen {};
        if (!temporaryName(entry->d_name, base) || ::fstatat(at, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !markedTemporary(seen))
            continue;
        const Descriptor fd(::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 &&
            markedTemporary(held) && held.st_dev == seen.st_dev && held.st_ino == seen.st_ino)
            ::unlinkat(at, entry->d_name, 0);
    }
}

// Makes the rename itself survive a crash; a folder that cannot be flushed costs only that.
void flushFolder(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The writer behind both: `newMode` for a file that does not exist yet (under the umask).
bool replace(const fs::path& path, mode_t newMode, std::string* error, const Fill& fill)
{
    if (path.empty() || !path.has_filename())
        return fail(error, "no file name", EINVAL);
    fs::path target;
    if (!followLinks(path, target, error))
        return false;
    const std::string name = target.string();
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(error, "cannot replace " + name, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    removeLeftovers(target);

    std::string temporary;
    Descriptor fd(createTemporary(target, newMode, temporary));
    if (fd.get() < 0)
        return fail(error, "cannot create a file beside " + name, errno);
    auto abandon = [&](const std::string& what, int code) {
        fd.close();
        ::unlink(temporary.c_str());
        return fail(error, what, code);
    };
    const std::string givePermissions = "cannot give the permissions of " + name + " to its new content";

    mode_t mode = 0;
    if (exists) {
        // Another owner is kept where the process may give the file away (as root); else it is ours.
        if (::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd.get(), static_cast<uid_t>(-1), existing.st_gid);
        mode = existing.st_mode & 07777;
    } else {
        struct stat made {};
        if (::fstat(fd.get(), &made) != 0)
            return abandon(givePermissions, errno);
        mode = made.st_mode & 07777;
    }
    // Where the file system takes neither the lock nor the mark, a killed save's file stays.
    const bool marked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fchmod(fd.get(), mode | S_ISVTX) == 0;
    if (!marked && exists && ::fchmod(fd.get(), mode) != 0)
        return abandon(givePermissions, errno);

    Failure failure;
    if (!fill(fd.get(), name, failure))
        return abandon(failure.what, failure.code);
    if (::fsync(fd.get()) != 0)
        return abandon("cannot write " + name, errno);
    if (marked && ::fchmod(fd.get(), mode) != 0)
        return abandon(givePermissions, errno);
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

} // namespace

bool WriteFileAtomically(const fs::path& path, std::span<const char> bytes, std::string* error, NewFile newFile)
{
    return replace(path, newFile == NewFile::OwnerOnly ? 0600 : 0666, error,
                   [&](int fd, const std::string& name, Failure& failure) {
                       failure = {"cannot write " + name, writeAll(fd, bytes.data(), bytes.size())};
                       return failure.code == 0;
                   });
}

bool CopyFileAtomically(const fs::path& from, const fs::path& to, std::string* error)
{
    const std::string source = "cannot read " + from.string();
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0)
        return fail(error, source, errno);
    if (!S_ISREG(info.st_mode))
        return fail(error, source, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return replace(to, info.st_mode & 0777, error, [&](int fd, const std::string& name, Failure& failure) {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = {source, errno};
                return false;
            }
            if (n == 0)
                return true;
            if (const int code = writeAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
                failure = {"cannot write " + name, code};
                return false;
            }
        }
    });
}

} // namespace vcl
