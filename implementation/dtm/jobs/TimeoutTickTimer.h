#pragma once
// CTimeoutTickTimer: the clock of the device jobs' time-outs. While it runs, a thread of its own
// calls the owner once per interval (the owner queues a time-out tick job). The wait for the next
// tick starts after the previous callback has returned, so ticks are at least one interval apart
// and missed ones are not made up; the first tick after a Start comes one full interval after it.
//
// The thread is made by the first Start and lives until the timer is destroyed. A stopped timer's
// thread parks once its current wait is over, and a Start wakes it only when it has parked: a timer
// started and stopped around every job costs no thread start, no join and mostly no wake-up.
//
// Start and Stop may be called from any thread. After Stop returns the owner is never called again
// until the next Start. Neither operation waits for the thread, and IsRunning takes no lock, so a
// tick being delivered can never wait for a Stop that waits for it.
#include "implementation/dtm/jobs/IJobHandlerTimerAccess.h"
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <cstdint>

class CTimeoutTickTimer {
public:
    // The clock times the waits between ticks (a test's simulated clock).
    CTimeoutTickTimer(IJobHandlerTimerAccess* owner, std::int32_t intervalMs,
                      win32::Clock& clock = win32::Clock::system());
    // Ends the thread (after a Stop, which the owner should have called).
    virtual ~CTimeoutTickTimer();
    CTimeoutTickTimer(const CTimeoutTickTimer&) = delete;
    CTimeoutTickTimer& operator=(const CTimeoutTickTimer&) = delete;

    // Lets ticks reach the owner again; a stopped timer starts a new interval (and makes its thread
    // the first time). A Start while running changes nothing else.
    void Start();
    // No tick reaches the owner after this returns; the thread parks until the next Start.
    void Stop();
    // True while ticks are due: between a Start and the next Stop.
    bool IsRunning();

private:
    std::uint32_t ReadLoop();

    Threading::CCriticalSection threadLock_; // the thread record, intervalStart_, parked_, ending_
    Threading::CCriticalSection tickLock_;   // stopped_, generation_ changes, and each tick callback
    Threading::ThreadInfo thread_;
    // Wakes a parked thread, and the thread at the end.
    Threading::CEvent wake_{false, false};
    // Set by the thread once it runs: the first Start returns with the thread in its loop.
    Threading::CEvent entered_{true, false};
    std::atomic<bool> running_{false};
    // Counts the Starts that began ticks, so a tick due from before a Stop and a Start is never
    // delivered after that Start.
    std::atomic<std::uint64_t> generation_{0};
    // Where the current interval began: the Start, or the end of the last tick's callback.
    win32::Clock::TimePoint intervalStart_{};
    bool parked_ = false;
    bool ending_ = false;
    const std::int32_t interval_;
    IJobHandlerTimerAccess* owner_;
    win32::Clock& clock_;
    bool stopped_ = false;
};
