/*
 * Carries whole messages over a connected SOCK_SEQPACKET socket and reports the results as Win32
 * codes. Opening connects and then waits for the server's one-byte answer before the caller gets a
 * pipe. A read waits in pollWithWakeUp, learns the length from nextLength without taking the
 * message, and then takes it with a non-blocking recv. A write tries to send first and waits when
 * the socket has no room. No lock covers the step from looking to taking, so another reader may
 * take the message in between.
 */
#include "platform/win32/MessagePipe.h"

#include "platform/win32/PipeConstants.h"
#include "platform/win32/PipeDirectory.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace win32 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Rounded up: a wait of 1 ms computed a moment after its deadline was set must still wait, not poll
// with 0 and return at once (a caller looping on short waits would spin).
int remainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // The cap keeps the cast to int in range: 3,000,000,000 ms left would overflow it, so 1 << 30
    // is returned.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

bool peerCredentialsOf(int fd, ucred& credentials)
{
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
}

} // namespace

// The time-out becomes a fixed deadline up front, so signals that interrupt poll do not lengthen
// the wait. With a time-out of 0 the descriptors are looked at without blocking.
std::uint32_t pollWithWakeUp(int fd, short events, std::uint32_t timeoutMs, const WakeUp* wake, short& revents)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    // The wake-up takes the second entry; without one, poll is told of one entry and the -1 is not
    // looked at.
    pollfd fds[2] = {{fd, events, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
    for (;;) {
        const int timeout = timeoutMs == INFINITE ? -1 : remainingMs(deadline);
        const int n = ::poll(fds, wake ? 2 : 1, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errorFromErrno(errno);
        }
        // Checked before the descriptor's own events, so when both are ready the abort wins and
        // `revents` stays unset. The wake-up is not cleared here.
        if (wake && (fds[1].revents & POLLIN))
            return ERROR_OPERATION_ABORTED;
        if (n > 0) {
            // poll reports POLLHUP and POLLERR unasked, so success does not prove that a requested
            // event is among these.
            revents = fds[0].revents;
            return ERROR_SUCCESS;
        }
        return WAIT_TIMEOUT;
    }
}

MessagePipe::MessagePipe(UniqueFd fd, std::shared_ptr<void> slot) : fd_(std::move(fd)), slot_(std::move(slot))
{
    // Uses `fd_`, since the parameter `fd` has already been moved from. If the query fails, both
    // ids keep their -1 defaults.
    if (ucred credentials{}; peerCredentialsOf(fd_.get(), credentials)) {
        peerPid_ = credentials.pid;
        peerUid_ = credentials.uid;
    }
}

// Any connection `pipe` held is closed first, so after a failure it is left closed. One deadline
// covers both the retries of connect and the wait for the answer: if 200 of 500 ms go on a full
// backlog, about 300 remain for the answer.
std::uint32_t MessagePipe::open(std::string_view pipeName, MessagePipe& pipe, std::uint32_t waitMs)
{
    pipe.close();
    waitMs = std::max(waitMs, pipe::kMinimumOpenWaitMs);
    std::filesystem::path path;
    if (const std::uint32_t result = PipeDirectory::socketPath(pipeName, path); result != ERROR_SUCCESS)
        return result;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The + 1 copies the terminating NUL; socketPath has already refused paths that would leave no
    // room for it.
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs == INFINITE ? 0 : waitMs);
    const auto timeLeft = [&] { return waitMs == INFINITE ? static_cast<std::uint32_t>(INFINITE) : static_cast<std::uint32_t>(remainingMs(deadline)); };

    UniqueFd fd;
    for (;;) {
        fd.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd.valid())
            return errorFromErrno(errno);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        // ENOENT means no socket at the path; ECONNREFUSED means one is there but nobody listens
        // on it. Neither is retried.
        if (error == ENOENT || error == ECONNREFUSED)
            return ERROR_FILE_NOT_FOUND;
        if (error != EAGAIN)
            return errorFromErrno(error);
        // The server's backlog is full: every instance is busy for now.
        if (timeLeft() == 0)
            return ERROR_PIPE_BUSY;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Connected to the kernel; the pipe is ours once a server instance takes the connection.
    short revents = 0;
    const std::uint32_t waited = pollWithWakeUp(fd.get(), POLLIN, timeLeft(), nullptr, revents);
    if (waited == WAIT_TIMEOUT)
        return ERROR_PIPE_BUSY;
    if (waited != ERROR_SUCCESS)
        return waited;
    std::uint8_t answer = 0xFF;
    // MSG_TRUNC makes recv return the message's real length, so a first message longer than one
    // byte fails the n != 1 test below instead of passing for an answer.
    const ssize_t n = ::recv(fd.get(), &answer, 1, MSG_DONTWAIT | MSG_TRUNC);
    if (n <= 0)
        return ERROR_PIPE_BUSY; // the server closed without taking the connection
    if (n != 1 || answer != pipe::kAnswerAccepted)
        return ERROR_ACCESS_DENIED;
    // A client has no slot, as the instance count belongs to the server's end. The private
    // constructor also reads the peer's ids from the socket.
    pipe = MessagePipe(std::move(fd), nullptr);
    return ERROR_SUCCESS;
}

void MessagePipe::close()
{
    // The socket goes before the slot: releasing a server end's slot lowers the instance count, so
    // the place is freed after the connection has ended. Closing twice does no harm.
    fd_.reset();
    slot_.reset();
    peerPid_ = -1;
    peerUid_ = static_cast<uid_t>(-1);
}

// Looks without blocking or taking anything. Three outcomes matter to callers: success with a
// length, success with length 0 when nothing waits now, and an error with `ended` set.
std::uint32_t MessagePipe::nextLength(std::size_t& length, bool& ended)
{
    length = 0;
    ended = false;
    for (;;) {
        // With MSG_PEEK and MSG_TRUNC an empty buffer is enough: a waiting message of 300 bytes
        // gives n = 300 and stays queued.
        const ssize_t n = ::recv(fd_.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (n > 0) {
            length = static_cast<std::size_t>(n);
            return ERROR_SUCCESS;
        }
        if (n == 0) {
            // No empty messages are ever sent, so a zero-length read is the end of the connection.
            ended = true;
            return ERROR_BROKEN_PIPE;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return ERROR_SUCCESS;
        ended = true;
        // A reset by the other end is reported like an orderly close.
        return errno == ECONNRESET ? ERROR_BROKEN_PIPE : errorFromErrno(errno);
    }
}

std::uint32_t MessagePipe::peek(std::size_t& nextMessageBytes)
{
    if (!fd_.valid())
        return ERROR_INVALID_HANDLE;
    bool ended = false;
    return nextLength(nextMessageBytes, ended);
}

std::uint32_t MessagePipe::peekMessage(std::vector<std::uint8_t>& bytes, std::size_t maxBytes)
{
    bytes.clear();
    std::size_t length = 0;
    if (const std::uint32_t result = peek(length); result != ERROR_SUCCESS || length == 0)
        return result;
    // For a message of 100 bytes and a `maxBytes` of 16, 16 bytes are copied and the whole message
    // stays queued.
    bytes.resize(std::min(length, maxBytes));
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n >= 0) {
            bytes.resize(std::min(static_cast<std::size_t>(n), bytes.size()));
            return ERROR_SUCCESS;
        }
        if (errno == EINTR)
            continue;
        bytes.clear();
        if (errno == EAGAIN)
            return ERROR_SUCCESS; // another reader took the message first
        return errno == ECONNRESET ? ERROR_BROKEN_PIPE : errorFromErrno(errno);
    }
}

std::uint32_t MessagePipe::waitForMessage(std::uint32_t timeoutMs, const WakeUp* wake)
{
    if (!fd_.valid())
        return ERROR_INVALID_HANDLE;
    short revents = 0;
    // POLLRDHUP ends the wait when the other end closes; nextLength then tells a message from the
    // end of the connection.
    const std::uint32_t waited = pollWithWakeUp(fd_.get(), POLLIN | POLLRDHUP, timeoutMs, wake, revents);
    if (waited != ERROR_SUCCESS)
        return waited;
    std::size_t length = 0;
    bool ended = false;
    return nextLength(length, ended);
}

std::uint32_t MessagePipe::read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, std::uint32_t timeoutMs, const WakeUp* wake)
{
    bytesRead = 0;
    if (const std::uint32_t waited = waitForMessage(timeoutMs, wake); waited != ERROR_SUCCESS)
        return waited;
    std::size_t length = 0;
    bool ended = false;
    if (const std::uint32_t result = nextLength(length, ended); result != ERROR_SUCCESS)
        return result;
    if (length == 0)
        return WAIT_TIMEOUT; // another reader took the message first
    // Must be tested before the recv below, because taking a sequenced-packet message with too
    // small a buffer loses its tail. A 40-byte message and a 16-byte buffer give `bytesRead` = 40
    // and nothing is taken.
    if (length > buffer.size()) {
        bytesRead = length;
        return ERROR_MORE_DATA;
    }
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            bytesRead = static_cast<std::size_t>(n);
            return ERROR_SUCCESS;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 || errno == ECONNRESET ? ERROR_BROKEN_PIPE : errorFromErrno(errno);
    }
}

std::uint32_t MessagePipe::readMessage(std::vector<std::uint8_t>& message, std::uint32_t timeoutMs, const WakeUp* wake)
{
    message.clear();
    if (!fd_.valid())
        return ERROR_INVALID_HANDLE;
    // One wait, one look at the length, one read: every call into the kernel costs a round trip. A
    // read that may not wait and watches no wake-up needs no wait: the look at the length tells
    // whether a message waits.
    if (timeoutMs != 0 || wake != nullptr) {
        short revents = 0;
        if (const std::uint32_t waited = pollWithWakeUp(fd_.get(), POLLIN | POLLRDHUP, timeoutMs, wake, revents);
            waited != ERROR_SUCCESS)
            return waited;
    }
    std::size_t length = 0;
    bool ended = false;
    if (const std::uint32_t result = nextLength(length, ended); result != ERROR_SUCCESS)
        return result;
    if (length == 0)
        return WAIT_TIMEOUT; // another reader took the message first
    // Sized from the peeked length so that the message fits in one recv.
    message.resize(length);
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), message.data(), message.size(), MSG_DONTWAIT);
        if (n > 0) {
            message.resize(static_cast<std::size_t>(n));
            return ERROR_SUCCESS;
        }
        if (n < 0 && errno == EINTR)
            continue;
        message.clear();
        if (n < 0 && errno == EAGAIN)
            return WAIT_TIMEOUT; // another reader took the message first
        return n == 0 || errno == ECONNRESET ? ERROR_BROKEN_PIPE : errorFromErrno(errno);
    }
}

std::uint32_t MessagePipe::readMessage(std::string& message, std::uint32_t timeoutMs, const WakeUp* wake)
{
    std::vector<std::uint8_t> bytes;
    const std::uint32_t result = readMessage(bytes, timeoutMs, wake);
    // On failure `bytes` is empty, so this also clears whatever the caller's string held.
    message.assign(bytes.begin(), bytes.end());
    return result;
}

std::uint32_t MessagePipe::discardMessage()
{
    if (!fd_.valid())
        return ERROR_INVALID_HANDLE;
    std::uint8_t none = 0;
    for (;;) {
        // Receiving into zero bytes still takes the whole message off the queue; MSG_TRUNC returns
        // its real length, which tells a dropped message (n > 0) from the end of the connection
        // (0).
        const ssize_t n = ::recv(fd_.get(), &none, 0, MSG_DONTWAIT | MSG_TRUNC);
        if (n > 0)
            return ERROR_SUCCESS;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return ERROR_NO_DATA;
        return ERROR_BROKEN_PIPE;
    }
}

// Sending is tried before any wait, so a time-out of 0 still succeeds when there is room. The
// handle is checked first: even an empty message gives ERROR_INVALID_HANDLE on a closed pipe.
std::uint32_t MessagePipe::write(std::span<const std::uint8_t> message, std::uint32_t timeoutMs, const WakeUp* wake)
{
    if (!fd_.valid())
        return ERROR_INVALID_HANDLE;
    if (message.empty())
        return ERROR_SUCCESS;
    if (message.size() > pipe::kMaxMessageBytes)
        return ERROR_INVALID_PARAMETER;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error code; without it SIGPIPE could
        // end the process. A sequenced-packet send is all or nothing, so no partial write needs to
        // be continued.
        const ssize_t n = ::send(fd_.get(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return ERROR_SUCCESS;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return errorFromErrno(errno);
        short revents = 0;
        // Recomputed on each pass, since room seen by poll may be gone again by the next send.
        const std::uint32_t left = timeoutMs == INFINITE ? INFINITE : static_cast<std::uint32_t>(remainingMs(deadline));
        const std::uint32_t waited = pollWithWakeUp(fd_.get(), POLLOUT, left, wake, revents);
        if (waited != ERROR_SUCCESS)
            return waited;
        // A hang-up with no room to write will not clear, so waiting on would be pointless.
        if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLOUT))
            return ERROR_BROKEN_PIPE;
    }
}

std::uint32_t MessagePipe::write(std::string_view message, std::uint32_t timeoutMs, const WakeUp* wake)
{
    return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), timeoutMs, wake);
}

} // namespace win32
