#pragma once
// Base of every worker thread of the monitor (device handler, polling threads, XWKIP receive thread,
// update services). A derived class constructs the base with startLocked true, builds its members and
// calls Resume as the last step of its constructor, so Execute never sees a half-built object. Execute
// loops until it sees Terminated and sets Finished as its last statement. The derived destructor calls
// StopAndWait (which reports a thread that did not stop within its bound) and then Join before it frees
// its members.
//
// The object is never freed under its running thread: the destructor joins the thread. A thread whose
// start was never released does not run Execute at all. Construct with startLocked false only from a
// class that is complete by then: the thread calls Execute at once.
#include "monitor/base/Mutex.h"
#include "monitor/base/ThreadStartGate.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace monitor {

class BaseThread {
public:
    // creationFailed (may be null) is set to false first and to true when no thread could be created.
    explicit BaseThread(bool startLocked, bool* creationFailed = nullptr);
    virtual ~BaseThread();
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    // Lets a thread created locked begin (once; later calls change nothing). 0, or -1 without a thread.
    int Resume();
    // Asks the thread to stop and waits up to the stop-wait limit (10 s) for its end or for Finished.
    // True when the thread ended or finished, false when the limit ran out and it may still be running.
    // A thread whose start was never released is told not to start; it then ends without Execute.
    bool StopAndWait();

    // Waits, without bound, until the thread has ended. A derived destructor calls it after
    // StopAndWait and before it frees the members its Execute uses, so nothing is freed under the
    // thread even when the bounded wait ran out.
    void Join();

    // The clock and limit of StopAndWait's wait; tests shorten the wait with them.
    void SetStopWaitClock(win32::Clock& clock) { clock_ = &clock; }
    void SetStopWaitLimit(std::chrono::milliseconds limit) { stopWaitLimit_ = limit; }

    bool HasThread() const { return created_; }
    // True once the thread procedure has returned (Execute done, or a cancelled start).
    bool ThreadEnded() const { return ended_.load(); }

    // The stop request; set only by StopAndWait, polled by every Execute loop.
    std::atomic<bool> Terminated{false};
    // Set by a derived Execute as its last step (or by the base when Execute never ran).
    std::atomic<bool> Finished{false};

protected:
    virtual void Execute() = 0;

private:
    void ThreadProcedure();

    Mutex StartMutex;               // held by the thread while Execute runs
    ThreadStartGate startGate_;
    std::atomic<bool> StartLocked{false};
    std::atomic<bool> ended_{false};
    bool created_ = false;
    win32::Clock* clock_ = &win32::Clock::system();
    std::chrono::milliseconds stopWaitLimit_ = kStopWaitLimit;
    std::thread thread_;
};

} // namespace monitor
