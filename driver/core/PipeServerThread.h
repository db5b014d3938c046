#pragma once
// The accept thread of a message pipe: it waits for clients and starts one client handler thread per
// client, at most 100 at a time (the next one is disconnected at once). Clients run by another user
// never get here: the pipe refuses them. A handler whose client went away removes itself from the
// table; the accept thread then joins and frees it, so no handler is freed while its thread runs.
#include "discovery/base/BaseThread.h"
#include "driver/common/FifoHandler.h"
#include "driver/core/DriverTexts.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/WakeUp.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quandrix {

class PipeClientHandlerThread;

class PipeServerThread : public discovery::BaseThread {
public:
    // Creates the pipe (PipeError() tells whether that worked); the thread waits for clients once
    // resumed.
    PipeServerThread(std::string pipeName, bool createSuspended);
    ~PipeServerThread() override;

    // ERROR_SUCCESS, or why the pipe could not be created.
    std::uint32_t PipeError() const { return pipeError_; }
    const std::string& PipeName() const { return pipeName_; }

    // Registers a connected client and starts its handler; 0, or -1 when 100 clients run already (the
    // client is then disconnected).
    int AddClient(win32::MessagePipe pipe);
    // Called by a handler whose read loop ended: takes it out of the table (its remaining log lines
    // move to the server's log) to be joined and freed by the accept thread.
    void RemoveClient(PipeClientHandlerThread* client);
    int GetClientCount() const;

    // Hands pending log lines to `sink`: up to `lines` of the server's own and as many of each client.
    void PumpLog(const std::function<void(const std::string&)>& sink, int lines);
    FifoHandler& Log() { return log_; }

protected:
    void Execute() override;
    virtual std::unique_ptr<PipeClientHandlerThread> CreateClientHandler(bool createSuspended);

    // Stops the accept thread and every handler and waits for them. A derived destructor calls it
    // before it frees what CreateClientHandler uses.
    void StopServing();

private:
    void ReapFinished();

    const std::string pipeName_;
    win32::PipeServer pipe_;
    std::uint32_t pipeError_ = 0;
    win32::WakeUp wake_;
    FifoHandler log_;

    mutable std::mutex mutex_;
    std::array<std::unique_ptr<PipeClientHandlerThread>, pipelimit::MaxClients> clients_;
    int clientCount_ = 0;
    std::vector<std::unique_ptr<PipeClientHandlerThread>> finished_;
    bool stopped_ = false;
};

} // namespace quandrix
