/*
 * Runs one client's loop: sleep in poll, handle at most one message, run the idle hooks, ask how
 * long to sleep next. The gate mutex is held except during the sleep, which lets PassRunner run
 * hooks on another thread without overlapping the loop. Two wake-ups are kept apart: wake_ stands
 * for a stop, activity_ for new work. When the loop ends, the handler hands itself back to its
 * server.
 */
#include "driver/core/PipeClientHandlerThread.h"

#include "driver/common/QvmLanguage.h"
#include "driver/core/DriverTexts.h"
#include "driver/core/PipeServerThread.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <poll.h>

namespace quandrix {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The size test must come first, as std::equal reads b for the length of a. tolower needs the
    // unsigned cast because negative char values are undefined for it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

PipeClientHandlerThread::PipeClientHandlerThread(bool createSuspended)
    : BaseThread(createSuspended), activity_(std::make_shared<const win32::WakeUp>()), gate_(std::make_shared<PassGate>()),
      log_(pipelimit::LogQueueLines)
{
    log_.SetFlags(FifoHandler::FlagLinePrefix);
}

PipeClientHandlerThread::~PipeClientHandlerThread()
{
    StopThread();
}

void PipeClientHandlerThread::Attach(PipeServerThread* server, win32::MessagePipe pipe)
{
    server_ = server;
    pipe_ = std::move(pipe);
}

std::function<void()> PipeClientHandlerThread::ActivityNotifier() const
{
    // Captures the shared signal rather than `this`, so it outlives the handler.
    return [activity = activity_] { activity->wake(); };
}

std::function<bool()> PipeClientHandlerThread::PassRunner() const
{
    return [gate = gate_] {
        // Only tries the lock, so the caller never waits for a working handler. While the lock is
        // held Execute cannot clear the handler pointer or leave its loop.
        std::unique_lock pass(gate->mutex, std::try_to_lock);
        if (!pass.owns_lock() || gate->handler == nullptr || gate->handler->Terminated)
            return false;
        gate->handler->RunPassesForCaller();
        return true;
    };
}

void PipeClientHandlerThread::RunPassesForCaller()
{
    // A pass that routed a frame asks for the next one at once (another may wait); a few such passes
    // here, then the handler's own loop takes over.
    constexpr int MaxPasses = 8;
    std::uint32_t waitMs = 0;
    for (int pass = 0; pass < MaxPasses && waitMs == 0; ++pass) {
        OnIdle1();
        OnIdle2();
        waitMs = IdleWaitMs();
    }
    // The handler sleeps for what its last own pass asked; a shorter wait now needs it awake.
    if (waitMs < gate_->sleepMs)
        activity_->wake();
}

// Terminated is set before the wake-up, so the woken loop sees it. A second call comes from the
// base destructor when a derived one has already stopped the thread.
void PipeClientHandlerThread::StopThread()
{
    Terminated = true;
    wake_.wake();
    StopAndWait();
    Join();
}

int PipeClientHandlerThread::SendReply(std::string_view text)
{
    if (text.empty())
        return 0;
    std::string message(text);
    message += '\0';
    // The wait for room also takes wake_, the signal StopThread raises.
    if (const std::uint32_t result = pipe_.write(message, WriteTimeoutMs, &wake_); result != win32::ERROR_SUCCESS)
        return static_cast<int>(result);
    print_message(&log_, "<< %.*s", static_cast<int>(text.size()), text.data());
    return 0;
}

int PipeClientHandlerThread::OnMessage(std::string_view text)
{
    if (EqualsNoCase(text, "GetQVMVersion"))
        SendReply(reply::GetQVMVersionDefault);
    else
        SendReply(reply::UnknownCommand(text));
    return 0;
}

void PipeClientHandlerThread::RefuseMessage(const std::vector<std::uint8_t>& message)
{
    const std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
    print_message(&log_, logtext::MessageTooLong.data(), message.size());
    SendReply(driverreply::MessageTooLong(text));
}

std::uint32_t PipeClientHandlerThread::WaitForWork(std::vector<std::uint8_t>& message, std::uint32_t waitMs)
{
    message.clear();
    // After a loss the pipe is left out of the poll; its lasting hang-up would end each sleep at
    // once.
    const bool withPipe = lost_ == 0;
    if (withPipe && !pipe_.isOpen())
        return win32::ERROR_INVALID_HANDLE; // reported as the loss of the pipe
    pollfd fds[3] = {{wake_.fd(), POLLIN, 0}, {activity_->fd(), POLLIN, 0}, {pipe_.fd(), POLLIN | POLLRDHUP, 0}};
    // The cap keeps the value within poll's signed int, where a negative timeout would mean no
    // limit.
    const int timeout = waitMs == win32::INFINITE ? -1 : static_cast<int>(std::min<std::uint32_t>(waitMs, 1u << 30));
    const int n = ::poll(fds, withPipe ? 3 : 2, timeout);
    // An interrupted poll counts as a timeout, so the hooks simply run early.
    if (n < 0)
        return errno == EINTR ? static_cast<std::uint32_t>(win32::WAIT_TIMEOUT) : win32::errorFromErrno(errno);
    if (fds[0].revents != 0)
        return win32::ERROR_OPERATION_ABORTED;
    // Taken before the hooks run: a signal that comes while they run wakes the next sleep.
    if (fds[1].revents != 0)
        activity_->reset();
    if (!withPipe)
        return win32::ERROR_BROKEN_PIPE;
    if (fds[2].revents == 0)
        return win32::WAIT_TIMEOUT;
    // A hang-up also gets here without data, and the read then reports it.
    return pipe_.readMessage(message, 0, &wake_);
}

void PipeClientHandlerThread::Execute()
{
    std::vector<std::uint8_t> message;
    // The first pass runs the hooks at once; after it each pass says how long the next may wait.
    std::uint32_t waitMs = 0;
    std::unique_lock working(gate_->mutex);
    gate_->handler = this;
    while (!Terminated) {
        // Written while the gate is held, because RunPassesForCaller compares against it under the
        // same lock.
        gate_->sleepMs = waitMs;
        working.unlock();
        const std::uint32_t result = WaitForWork(message, waitMs);
        working.lock();
        if (result == win32::ERROR_SUCCESS && !message.empty()) {
            if (message.size() >= pipelimit::RefusedMessageBytes) {
                RefuseMessage(message);
            } else {
                std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
                // Without a NUL, find returns npos and the whole message is kept.
                text = text.substr(0, text.find('\0'));
                print_message(&log_, ">> %.*s", static_cast<int>(text.size()), text.data());
                OnMessage(text);
            }
        } else if (result != win32::ERROR_SUCCESS && result != win32::WAIT_TIMEOUT &&
                   result != win32::ERROR_OPERATION_ABORTED) {
            if (lost_ == 0) {
                lost_ = -1;
                log_.AddLine(logtext::ConnectionLost);
                if (OnPipeLost() < 0)
                    break;
            }
            // The loss is reported once; a handler that goes on keeps its idle hooks running.
        }
        OnIdle1();
        OnIdle2();
        waitMs = IdleWaitMs();
    }
    // Cleared under the gate, so runners still held elsewhere return false from now on.
    gate_->handler = nullptr;
    working.unlock();
    pipe_.close();
    // Must stay last: once RemoveClient has moved this handler to the finished list, the accept
    // thread may destroy it, which joins this thread. No member may be touched afterwards.
    Finished = true;
    if (server_)
        server_->RemoveClient(this);
}

} // namespace quandrix
