#include "implementation/dtm/jobs/TimeoutTickTimer.h"

#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Win32Error.h"

namespace {

void TraceTimer(const char* method, const char* message)
{
    jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::TimerComponent, DTM_CALL_SITE_IN(method, JobsTexts::TimerFile),
                  message);
}

} // namespace

CTimeoutTickTimer::CTimeoutTickTimer(IJobHandlerTimerAccess* owner, std::int32_t intervalMs, win32::Clock& clock)
    : interval_(intervalMs), owner_(owner), clock_(clock)
{
}

CTimeoutTickTimer::~CTimeoutTickTimer()
{
    // A tick left due would call into a destroyed owner.
    if (running_)
        Stop();
    Threading::ThreadInfo thread;
    {
        CAutoLock lock(threadLock_);
        ending_ = true;
        thread = thread_;
        thread_ = {};
    }
    if (!thread.IsValid())
        return;
    wake_.Set();
    thread.Wait(win32::INFINITE);
    thread.Close();
}

void CTimeoutTickTimer::Start()
{
    TraceTimer("CTimeoutTickTimer::Start", JobsTexts::TimerStartBegin);
    // The thread lock is held throughout, so a Start and a Stop on two threads leave the flag and the
    // running state alike. The thread never takes it while it holds the tick lock.
    CAutoLock lock(threadLock_);
    {
        CAutoLock tick(tickLock_);
        stopped_ = false;
        if (!running_)
            ++generation_;
    }
    if (running_)
        return;
    if (!thread_.IsValid()) {
        thread_ = Threading::detail::StartThread([this] { return ReadLoop(); });
        if (!thread_.IsValid())
            return; // not running: the next Start tries again
        // Once per timer: a Start returns with its thread ticking, as it always has.
        win32::Waitable* const ready[] = {entered_.GetHandle(), thread_.GetWaitHandle()};
        Threading::WaitForOtherThread(ready, win32::INFINITE);
    }
    intervalStart_ = clock_.now();
    running_ = true;
    if (parked_)
        wake_.Set();
    TraceTimer("CTimeoutTickTimer::Start", JobsTexts::TimerStartEnd);
}

void CTimeoutTickTimer::Stop()
{
    TraceTimer("CTimeoutTickTimer::Stop", JobsTexts::TimerStopBegin);
    {
        CAutoLock lock(threadLock_);
        // Each tick is delivered under this lock: once the flag is set, none reaches the owner. The
        // thread parks when its current wait is over.
        CAutoLock tick(tickLock_);
        stopped_ = true;
        running_ = false;
    }
    TraceTimer("CTimeoutTickTimer::Stop", JobsTexts::TimerStopEnd);
}

bool CTimeoutTickTimer::IsRunning()
{
    const bool running = running_;
    TraceTimer("CTimeoutTickTimer::IsRunning",
               running ? JobsTexts::TimerIsRunningTrue : JobsTexts::TimerIsRunningFalse);
    return running;
}

std::uint32_t CTimeoutTickTimer::ReadLoop()
{
    com::ApartmentScope apartment(COINIT_APARTMENTTHREADED);
    TraceTimer("CTimeoutTickTimer::ReadLoop", JobsTexts::TimerLoopEnter);
    entered_.Set();
    const auto interval = std::chrono::milliseconds(interval_);
    for (;;) {
        std::uint64_t generation = 0;
        win32::Clock::TimePoint due;
        bool park = false;
        {
            CAutoLock lock(threadLock_);
            if (ending_)
                break;
            park = parked_ = !running_;
            generation = generation_;
            due = intervalStart_ + interval;
        }
        if (park) {
            // Until a Start (or the end).
            win32::waitForOne(*wake_.GetHandle(), win32::INFINITE, clock_);
            continue;
        }
        const auto now = clock_.now();
        if (now < due) {
            // A Start after a Stop may move the interval while this wait goes on: look again after it.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now);
            win32::waitForOne(*wake_.GetHandle(), static_cast<std::uint32_t>(left.count()), clock_);
            continue;
        }
        {
            CAutoLock tick(tickLock_);
            if (!stopped_ && generation_ == generation) {
                try {
                    owner_->CreateJobTimeoutTick();
                } catch (...) {
                    // The owner reports its own failures; a tick lost here is not worth the thread.
                }
            }
        }
        CAutoLock lock(threadLock_);
        // The next wait starts after the callback has returned (a Start meanwhile began its own).
        if (generation_ == generation)
            intervalStart_ = clock_.now();
    }
    TraceTimer("CTimeoutTickTimer::ReadLoop", JobsTexts::TimerLoopLeave);
    return 0;
}
