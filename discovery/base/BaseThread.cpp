/*
 * Runs Execute on a thread held behind a gate and ends it on request. Resume and StopAndWait open
 * the gate, while the destructor cancels it and joins. Terminated carries the stop request in;
 * Finished and ended_ report back to the waiting side.
 */
#include "discovery/base/BaseThread.h"

#include <system_error>

namespace discovery {

namespace {
std::atomic<std::uint32_t> nextThreadId{1};
}

BaseThread::BaseThread(bool createSuspended, bool* creationFailed) : startGate_(!createSuspended)
{
    if (creationFailed)
        *creationFailed = false;
    // Numbered before the thread starts, so an Execute that asks for its number reads it without a race.
    threadId_ = nextThreadId++;
    try {
        thread_ = std::thread([this] { ThreadProcedure(); });
        created_ = true;
    } catch (const std::system_error&) {
        // A failed start counts as ended, so a later stop has no thread to wait for.
        threadId_ = 0;
        ended_ = true;
        if (creationFailed)
            *creationFailed = true;
    }
}

BaseThread::~BaseThread()
{
    startGate_.Cancel();
    if (!thread_.joinable())
        return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    Terminated = true;
    thread_.join();
}

void BaseThread::ThreadProcedure()
{
    if (startGate_.Pass())
        Execute();
    else
        Finished = true;
    ended_ = true;
}

int BaseThread::Resume()
{
    if (!HasThread())
        return -1;
    return startGate_.Open() ? 1 : 0;
}

void BaseThread::Join()
{
    // A thread cannot join itself, and a second call finds nothing joinable and returns.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool BaseThread::StopAndWait()
{
    Terminated = true;
    // Opened only after Terminated is set, so a thread released here sees the request when Execute
    // starts.
    startGate_.Open();
    return monitor::WaitForThreadEnd(ended_, Finished, *clock_, stopWaitLimit_);
}

} // namespace discovery
