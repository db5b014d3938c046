#pragma once
// The server side of a named pipe (CreateNamedPipe + ConnectNamedPipe). Every PipeServer of one
// name in a process is one more instance of that pipe: they share the listening socket, and each
// accept() hands out one connected MessagePipe. The socket goes away with the last instance.
// Clients run by another user are refused (their user id is taken from the connection itself) and
// reported on standard error.
#include "platform/win32/MessagePipe.h"
#include "platform/win32/PipeConstants.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace win32 {

class PipeServer {
public:
    PipeServer() = default;
    ~PipeServer() { close(); }
    PipeServer(PipeServer&&) noexcept = default;
    PipeServer& operator=(PipeServer&&) noexcept = default;

    // ERROR_ACCESS_DENIED when another process serves the pipe already; a socket left behind by a
    // process that ended is replaced. `maxInstances` (of the first instance) caps the pipes connected
    // at once.
    std::uint32_t create(std::string_view pipeName, unsigned maxInstances = pipe::kUnlimitedInstances);
    // Waits for the next client. ERROR_SUCCESS with `pipe` connected, WAIT_TIMEOUT,
    // ERROR_OPERATION_ABORTED (woken), ERROR_PIPE_BUSY (as many pipes connected as allowed).
    std::uint32_t accept(MessagePipe& pipe, std::uint32_t timeoutMs, const WakeUp* wake = nullptr);
    void close();
    bool isOpen() const { return listener_ != nullptr; }
    const std::filesystem::path& socketPath() const;

    class Listener;

private:
    std::shared_ptr<Listener> listener_;
};

} // namespace win32
