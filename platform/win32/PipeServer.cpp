#include "platform/win32/PipeServer.h"

#include "platform/win32/PipeDirectory.h"
#include "platform/win32/Win32Error.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace win32 {

class PipeServer::Listener {
public:
    Listener(std::filesystem::path path, UniqueFd fd, UniqueFd lock, unsigned maxInstances, dev_t device, ino_t inode)
        : path_(std::move(path)), fd_(std::move(fd)), maxInstances_(maxInstances), lock_(std::move(lock)), device_(device),
          inode_(inode)
    {
    }
    ~Listener()
    {
        // Remove the socket only when it is still the one bound here.
        struct stat info {};
        if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
            ::unlink(path_.c_str());
    }

    const std::filesystem::path path_;
    const UniqueFd fd_;
    const unsigned maxInstances_;
    const std::shared_ptr<std::atomic<unsigned>> connected_ = std::make_shared<std::atomic<unsigned>>(0);

private:
    // Held for the listener's life: it tells other processes that this name is served.
    const UniqueFd lock_;
    const dev_t device_;
    const ino_t inode_;
};

namespace {

std::mutex& listenersLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::weak_ptr<PipeServer::Listener>>& listeners()
{
    static std::map<std::string, std::weak_ptr<PipeServer::Listener>> map;
    return map;
}

sockaddr_un addressOf(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

// Takes the lock that marks `path` as served by this process. An invalid descriptor with errno
// EWOULDBLOCK means another process serves it. A lock file, not a trial connection, decides this:
// a server takes a connection that closes at once for a client that came and went.
UniqueFd takeServingLock(const std::filesystem::path& path)
{
    const std::string lockPath = path.native() + ".lock";
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid())
        return lock;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        lock = UniqueFd();
        errno = error;
    }
    return lock;
}

void setBufferSizes(int fd)
{
    const int size = static_cast<int>(pipe::kMaxMessageBytes + 4096);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// A slot held by each connected pipe; the count falls when the pipe closes. False when every
// instance is taken: instances accepting at once must not together pass the limit.
bool takeSlot(const std::shared_ptr<std::atomic<unsigned>>& connected, unsigned maxInstances, std::shared_ptr<void>& slot)
{
    unsigned count = connected->load();
    do {
        if (count >= maxInstances)
            return false;
    } while (!connected->compare_exchange_weak(count, count + 1));
    slot = std::shared_ptr<void>(nullptr, [connected](void*) { connected->fetch_sub(1); });
    return true;
}

} // namespace

std::uint32_t PipeServer::create(std::string_view pipeName, unsigned maxInstances)
{
    close();
    std::filesystem::path path;
    if (const std::uint32_t result = PipeDirectory::socketPath(pipeName, path); result != ERROR_SUCCESS)
        return result;
    std::lock_guard<std::mutex> lock(listenersLock());
    if (auto existing = listeners()[path.native()].lock()) {
        listener_ = std::move(existing);
        return ERROR_SUCCESS;
    }
    UniqueFd servingLock = takeServingLock(path);
    if (!servingLock.valid()) {
        if (errno != EWOULDBLOCK)
            return errorFromErrno(errno);
        std::fprintf(stderr, "pipes: %s is served by another process\n", path.c_str());
        return ERROR_ACCESS_DENIED;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return errorFromErrno(errno);
    const sockaddr_un address = addressOf(path);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Nobody holds the serving lock, so a socket left at the path is a dead server's.
        if (errno != EADDRINUSE)
            return errorFromErrno(errno);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
            return ERROR_ACCESS_DENIED;
        ::unlink(path.c_str());
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return errorFromErrno(errno);
    }
    struct stat info {};
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &info) != 0) {
        ::unlink(path.c_str());
        return errorFromErrno(errno);
    }
    setBufferSizes(fd.get());
    if (::listen(fd.get(), pipe::kListenBacklog) != 0) {
        ::unlink(path.c_str());
        return errorFromErrno(errno);
    }
    listener_ = std::make_shared<Listener>(path, std::move(fd), std::move(servingLock), maxInstances == 0 ? 1 : maxInstances,
        info.st_dev, info.st_ino);
    listeners()[path.native()] = listener_;
    return ERROR_SUCCESS;
}

std::uint32_t PipeServer::accept(MessagePipe& pipe, std::uint32_t timeoutMs, const WakeUp* wake)
{
    if (!listener_)
        return ERROR_INVALID_HANDLE;
    if (listener_->connected_->load() >= listener_->maxInstances_)
        return ERROR_PIPE_BUSY;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    for (;;) {
        std::uint32_t left = INFINITE;
        if (timeoutMs != INFINITE) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            left = ms <= 0 ? 0 : static_cast<std::uint32_t>(ms);
        }
        short revents = 0;
        const std::uint32_t waited = pollWithWakeUp(listener_->fd_.get(), POLLIN, left, wake, revents);
        if (waited != ERROR_SUCCESS)
            return waited;
        UniqueFd client(::accept4(listener_->fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client.valid()) {
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED)
                continue; // another instance took it, or the client gave up
            return errorFromErrno(errno);
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            std::fprintf(stderr, "pipes: %s refused a client of user %u (process %d)\n", listener_->path_.c_str(),
                static_cast<unsigned>(peer.uid), static_cast<int>(peer.pid));
            const std::uint8_t refused = pipe::kAnswerRefused;
            ::send(client.get(), &refused, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            continue;
        }
        // Closing the connection unanswered tells its client the pipe is busy.
        std::shared_ptr<void> slot;
        if (!takeSlot(listener_->connected_, listener_->maxInstances_, slot))
            return ERROR_PIPE_BUSY;
        setBufferSizes(client.get());
        const std::uint8_t accepted = pipe::kAnswerAccepted;
        if (::send(client.get(), &accepted, 1, MSG_DONTWAIT | MSG_NOSIGNAL) != 1)
            continue; // the client gave up waiting before this instance took it
        pipe = MessagePipe(std::move(client), std::move(slot));
        return ERROR_SUCCESS;
    }
}

void PipeServer::close()
{
    if (!listener_)
        return;
    std::lock_guard<std::mutex> lock(listenersLock());
    const std::string key = listener_->path_.native();
    listener_.reset();
    auto it = listeners().find(key);
    if (it != listeners().end() && it->second.expired())
        listeners().erase(it);
}

const std::filesystem::path& PipeServer::socketPath() const
{
    static const std::filesystem::path none;
    return listener_ ? listener_->path_ : none;
}

} // namespace win32
