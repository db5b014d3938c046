/*
 * Runs a derived class's Execute on a thread that first waits at a start gate. Resume opens the
 * gate, while StopAndWait and the destructor cancel it, and the thread reports its end through
 * ended_ and Finished.
 */
#include "monitor/base/BaseThread.h"

#include <system_error>

namespace monitor {

BaseThread::BaseThread(bool startLocked, bool* creationFailed) : startGate_(!startLocked)
{
    if (creationFailed)
        *creationFailed = false;
    StartLocked = startLocked;
    try {
        thread_ = std::thread([this] { ThreadProcedure(); });
        created_ = true;
    } catch (const std::system_error&) {
        // No thread will ever set this, so it is set here and a later StopAndWait has no end to
        // wait for.
        ended_ = true;
        if (creationFailed)
            *creationFailed = true;
    }
}

BaseThread::~BaseThread()
{
    // A thread still waiting for its start must not run Execute on an object being destroyed.
    startGate_.Cancel();
    StartLocked = false;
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
    if (startGate_.Pass()) {
        StartMutex.Wait();
        Execute();
        StartMutex.Release();
    } else {
        Finished = true;
    }
    ended_ = true;
}

int BaseThread::Resume()
{
    if (StartLocked.exchange(false))
        startGate_.Open();
    return HasThread() ? 0 : -1;
}

void BaseThread::Join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool BaseThread::StopAndWait()
{
    Terminated = true;
    // Resume does the same exchange, so whichever of the two comes first decides whether the gate
    // opens or is cancelled.
    if (StartLocked.exchange(false))
        startGate_.Cancel();
    return WaitForThreadEnd(ended_, Finished, *clock_, stopWaitLimit_);
}

} // namespace monitor
