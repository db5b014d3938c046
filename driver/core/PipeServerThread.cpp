#include "driver/core/PipeServerThread.h"

#include "driver/core/PipeClientHandlerThread.h"
#include "platform/win32/Win32Error.h"

#include <chrono>
#include <thread>

namespace quandrix {

namespace {
// How long one wait for a client lasts before the accept thread frees the handlers that ended.
// The accept waits until a client comes, the server stops or a handler has finished (to be joined).
constexpr std::uint32_t AcceptSliceMs = win32::INFINITE;
} // namespace

PipeServerThread::PipeServerThread(std::string pipeName, bool createSuspended)
    : BaseThread(createSuspended), pipeName_(std::move(pipeName)), log_(pipelimit::LogQueueLines)
{
    log_.SetFlags(FifoHandler::FlagLinePrefix);
    print_message(&log_, logtext::UsingPipeName.data(), pipeName_.c_str());
    pipeError_ = pipe_.create(pipeName_);
}

PipeServerThread::~PipeServerThread()
{
    StopServing();
}

void PipeServerThread::StopServing()
{
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
    }
    Terminated = true;
    wake_.wake();
    StopAndWait();
    Join();

    // Handlers are taken out under the lock but stopped outside it: a handler that is ending waits
    // for the lock in RemoveClient.
    std::vector<std::unique_ptr<PipeClientHandlerThread>> handlers;
    {
        std::lock_guard lock(mutex_);
        for (auto& slot : clients_)
            if (slot)
                handlers.push_back(std::move(slot));
        clientCount_ = 0;
        for (auto& handler : finished_)
            handlers.push_back(std::move(handler));
        finished_.clear();
    }
    handlers.clear(); // each handler's destructor stops and joins its thread
    pipe_.close();
}

int PipeServerThread::AddClient(win32::MessagePipe pipe)
{
    PipeClientHandlerThread* started = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (clientCount_ >= pipelimit::MaxClients || stopped_) {
            log_.AddLine(logtext::ClientRefusedFull);
            return -1; // the pipe closes as it goes out of scope
        }
        std::unique_ptr<PipeClientHandlerThread> handler = CreateClientHandler(true);
        if (!handler || !handler->HasThread())
            return -1;
        handler->Attach(this, std::move(pipe));
        for (auto& slot : clients_) {
            if (!slot) {
                started = handler.get();
                slot = std::move(handler);
                ++clientCount_;
                break;
            }
        }
    }
    started->Resume();
    return 0;
}

void PipeServerThread::RemoveClient(PipeClientHandlerThread* client)
{
    if (!client)
        return;
    std::lock_guard lock(mutex_);
    for (auto& slot : clients_) {
        if (slot.get() == client) {
            std::string line;
            // The lines carry their prefix already.
            while (client->Log().GetLine(line) >= 0)
                log_.Push(reinterpret_cast<const std::uint8_t*>(line.c_str()), static_cast<long>(line.size() + 1));
            finished_.push_back(std::move(slot));
            --clientCount_;
            log_.AddLine(logtext::ClientStopped);
            wake_.wake(); // the accept thread joins it
            return;
        }
    }
}

int PipeServerThread::GetClientCount() const
{
    std::lock_guard lock(mutex_);
    return clientCount_;
}

void PipeServerThread::PumpLog(const std::function<void(const std::string&)>& sink, int lines)
{
    std::vector<std::string> taken;
    {
        std::lock_guard lock(mutex_);
        std::string line;
        for (int i = 0; i < lines && log_.GetLine(line) >= 0; ++i)
            taken.push_back(line);
        for (auto& slot : clients_)
            for (int i = 0; slot && i < lines && slot->Log().GetLine(line) >= 0; ++i)
                taken.push_back(line);
    }
    for (const std::string& line : taken)
        sink(line);
}

std::unique_ptr<PipeClientHandlerThread> PipeServerThread::CreateClientHandler(bool createSuspended)
{
    return std::make_unique<PipeClientHandlerThread>(createSuspended);
}

void PipeServerThread::ReapFinished()
{
    std::vector<std::unique_ptr<PipeClientHandlerThread>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    // Each destructor joins a thread that has left its read loop already.
}

void PipeServerThread::Execute()
{
    log_.AddLine(logtext::ServerStarted);
    while (!Terminated) {
        ReapFinished();
        win32::MessagePipe client;
        const std::uint32_t result = pipe_.accept(client, AcceptSliceMs, &wake_);
        if (result == win32::ERROR_SUCCESS) {
            log_.AddLine(logtext::ClientStarted);
            AddClient(std::move(client));
        } else if (result == win32::ERROR_OPERATION_ABORTED) {
            // A finished handler woke the accept; a stop keeps the wake-up for every later wait.
            if (!Terminated)
                wake_.reset();
        } else if (result != win32::WAIT_TIMEOUT) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ReapFinished();
    Finished = true;
    log_.AddLine(logtext::ServerTerminated);
}

} // namespace quandrix
