#pragma once
// CTimeoutTickTimer: the clock of the device jobs' time-outs. While it runs, a thread of its own
// calls the owner once per interval (the owner queues a time-out tick job). The wait for the next
// tick starts after the previous callback has returned, so ticks are at least one interval apart
// and missed ones are not made up.
//
// Start and Stop may be called from any thread. After Stop returns the owner is never called again
// until the next Start. Neither operation holds a lock while it waits for the thread, and IsRunning
// takes none, so a tick being delivered can never wait for a Stop that waits for it.
#include "implementation/dtm/jobs/IJobHandlerTimerAccess.h"
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CTimeoutTickTimer {
public:
    // The clock times the waits between ticks (a test's simulated clock).
    CTimeoutTickTimer(IJobHandlerTimerAccess* owner, std::int32_t intervalMs,
                      win32::Clock& clock = win32::Clock::system());
    // Stops a running thread (the owner should have done so).
    virtual ~CTimeoutTickTimer();
    CTimeoutTickTimer(const CTimeoutTickTimer&) = delete;
    CTimeoutTickTimer& operator=(const CTimeoutTickTimer&) = delete;

    // Starts the timer thread unless it runs; lets ticks reach the owner again in any case.
    void Start();
    // No tick reaches the owner after this returns; ends the thread and waits for it.
    void Stop();
    // True while a timer thread exists.
    bool IsRunning();

private:
    // One thread's life: its stop event belongs to it alone, so a Start that follows a Stop never
    // resets the event the old thread is still to see.
    struct Run {
        Threading::CEvent stop{true, false};
        Threading::ThreadInfo thread;
    };
    std::uint32_t ReadLoop(Run& run);

    Threading::CCriticalSection threadLock_;
    Threading::CCriticalSection tickLock_;
    std::shared_ptr<Run> run_;
    std::atomic<bool> running_{false};
    const std::int32_t interval_;
    IJobHandlerTimerAccess* owner_;
    win32::Clock& clock_;
    bool stopped_ = false;
};
