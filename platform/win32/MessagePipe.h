#pragma once
// One connected end of a message-mode named pipe: a Unix-domain SOCK_SEQPACKET socket, so every
// message arrives whole and on its own. Got from MessagePipe::open (client) or PipeServer::accept.
//
// Results are Win32 error codes:
//   ERROR_SUCCESS, WAIT_TIMEOUT (the time-out ran out), ERROR_OPERATION_ABORTED (the WakeUp fired),
//   ERROR_BROKEN_PIPE (the other end is gone), ERROR_MORE_DATA (the message does not fit the buffer;
//   it is left in the pipe and the length reported, never cut), ERROR_FILE_NOT_FOUND (no such pipe),
//   ERROR_PIPE_BUSY (no server instance took the connection), ERROR_ACCESS_DENIED (refused).
// One thread may read while another writes. close() only after the threads using the pipe are done.
#include "platform/win32/UniqueFd.h"
#include "platform/win32/WakeUp.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace win32 {

class MessagePipe {
public:
    MessagePipe() = default;
    MessagePipe(MessagePipe&&) noexcept = default;
    MessagePipe& operator=(MessagePipe&&) noexcept = default;

    // Connects to the pipe `pipeName` ("\\.\pipe\NAME"). ERROR_FILE_NOT_FOUND at once when no
    // server has the pipe; ERROR_PIPE_BUSY when no server instance took the connection within
    // `waitMs` (at least pipe::kMinimumOpenWaitMs; a longer wait is WaitNamedPipe's, for a server
    // that is about to accept).
    static std::uint32_t open(std::string_view pipeName, MessagePipe& pipe, std::uint32_t waitMs);

    // Reads the next message into `buffer`; `bytesRead` is its length. When it is longer than the
    // buffer: ERROR_MORE_DATA, `bytesRead` = the message's length, and the message stays in the pipe
    // for a read with a larger buffer (or discardMessage). timeoutMs may be INFINITE.
    std::uint32_t read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);
    // Reads the next message whatever its length.
    std::uint32_t readMessage(std::vector<std::uint8_t>& message, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);
    std::uint32_t readMessage(std::string& message, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);
    // Drops the next message (after ERROR_MORE_DATA); ERROR_NO_DATA when none waits.
    std::uint32_t discardMessage();
    // The length of the next message without taking it (0 when none waits), as PeekNamedPipe
    // tells it; ERROR_BROKEN_PIPE when nothing waits and the other end is gone.
    std::uint32_t peek(std::size_t& nextMessageBytes);
    // Copies up to `maxBytes` of the next message into `bytes` without taking it (PeekNamedPipe with
    // a buffer); `bytes` is empty when none waits. ERROR_BROKEN_PIPE when nothing waits and the other
    // end is gone.
    std::uint32_t peekMessage(std::vector<std::uint8_t>& bytes, std::size_t maxBytes);
    // Waits until a message waits or the other end is gone (then ERROR_BROKEN_PIPE).
    std::uint32_t waitForMessage(std::uint32_t timeoutMs, const WakeUp* wake = nullptr);

    // Writes one message. An empty message is not sent (the other end could not tell it from the
    // end of the connection); messages over pipe::kMaxMessageBytes give ERROR_INVALID_PARAMETER.
    std::uint32_t write(std::span<const std::uint8_t> message, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);
    std::uint32_t write(std::string_view message, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);

    bool isOpen() const { return fd_.valid(); }
    void close();
    // The process at the other end (GetNamedPipeClientProcessId / ServerProcessId); -1 when unknown.
    pid_t peerProcessId() const { return peerPid_; }
    // The user id of the process at the other end, taken from the connection itself; -1 when unknown.
    uid_t peerUserId() const { return peerUid_; }
    // For callers that poll the pipe together with other descriptors.
    int fd() const { return fd_.get(); }

private:
    friend class PipeServer;
    MessagePipe(UniqueFd fd, std::shared_ptr<void> slot);
    std::uint32_t nextLength(std::size_t& length, bool& ended);

    UniqueFd fd_;
    pid_t peerPid_ = -1;
    uid_t peerUid_ = static_cast<uid_t>(-1);
    // Held while this end is connected; the server counts its instances by it.
    std::shared_ptr<void> slot_;
};

// Waits until `fd` shows `events` or the wake-up fires (poll with a time-out or INFINITE).
// ERROR_SUCCESS, WAIT_TIMEOUT or ERROR_OPERATION_ABORTED; `revents` tells what the descriptor showed.
std::uint32_t pollWithWakeUp(int fd, short events, std::uint32_t timeoutMs, const WakeUp* wake, short& revents);

} // namespace win32
