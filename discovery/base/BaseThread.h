#pragma once
// Base of the worker threads of the discovery code, the module updater and the driver: no start mutex;
// a thread that must not run before its object is complete is created suspended and resumed as the
// last step of the derived constructor. Execute loops until it sees Terminated and sets Finished as its
// last statement; the derived destructor makes a blocking call return, then calls StopAndWait and Join
// before it frees its members.
//
// The destructor joins the thread, so the object is never freed under it; a thread still suspended
// then ends without running Execute.
#include "monitor/base/ThreadStartGate.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace discovery {

class BaseThread {
public:
    // creationFailed (may be null) is set to false first and to true when no thread could be created.
    explicit BaseThread(bool createSuspended, bool* creationFailed = nullptr);
    virtual ~BaseThread();
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    // Lets a suspended thread run. The previous suspend count (1 or 0), or -1 without a thread.
    int Resume();
    // Sets Terminated, resumes a suspended thread (its Execute then starts and sees the request) and
    // waits up to the stop-wait limit (10 s). True when the thread ended or finished, false when the
    // limit ran out and it may still be running.
    bool StopAndWait();

    // Waits, without bound, until the thread has ended. A derived destructor calls it after
    // StopAndWait and before it frees the members its Execute uses, so nothing is freed under the
    // thread even when the bounded wait ran out.
    void Join();

    void SetStopWaitClock(win32::Clock& clock) { clock_ = &clock; }
    void SetStopWaitLimit(std::chrono::milliseconds limit) { stopWaitLimit_ = limit; }

    bool HasThread() const { return created_; }
    bool ThreadEnded() const { return ended_.load(); }
    // A number of this thread's own, unique in the process (0 when no thread was created).
    std::uint32_t ThreadId() const { return threadId_; }

    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished{false};

protected:
    virtual void Execute() = 0;

private:
    void ThreadProcedure();

    monitor::ThreadStartGate startGate_;
    std::atomic<bool> ended_{false};
    bool created_ = false;
    std::uint32_t threadId_ = 0;
    win32::Clock* clock_ = &win32::Clock::system();
    std::chrono::milliseconds stopWaitLimit_ = monitor::kStopWaitLimit;
    std::thread thread_;
};

} // namespace discovery
