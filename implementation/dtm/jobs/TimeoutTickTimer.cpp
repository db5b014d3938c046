#include "implementation/dtm/jobs/TimeoutTickTimer.h"

#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/AutoLock.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Win32Error.h"

namespace {

void Trace(const char* method, const char* message)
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
    // A thread left running would call into a destroyed owner.
    if (running_)
        Stop();
}

void CTimeoutTickTimer::Start()
{
    Trace("CTimeoutTickTimer::Start", JobsTexts::TimerStartBegin);
    {
        CAutoLock tick(tickLock_);
        stopped_ = false;
    }
    CAutoLock lock(threadLock_);
    if (run_)
        return;
    auto run = std::make_shared<Run>();
    Run* const loop = run.get(); // kept alive by run_ until Stop has joined the thread
    run->thread = Threading::detail::StartThread([this, loop] { return ReadLoop(*loop); });
    if (!run->thread.IsValid())
        return; // not running: the next Start tries again
    run_ = std::move(run);
    running_ = true;
    Trace("CTimeoutTickTimer::Start", JobsTexts::TimerStartEnd);
}

void CTimeoutTickTimer::Stop()
{
    Trace("CTimeoutTickTimer::Stop", JobsTexts::TimerStopBegin);
    {
        // Each tick is delivered under this lock: once the flag is set, none reaches the owner.
        CAutoLock tick(tickLock_);
        stopped_ = true;
    }
    std::shared_ptr<Run> run;
    {
        CAutoLock lock(threadLock_);
        run = std::move(run_);
        running_ = false;
    }
    if (run) {
        run->stop.Set();
        run->thread.Wait(win32::INFINITE);
        run->thread.Close();
    }
    Trace("CTimeoutTickTimer::Stop", JobsTexts::TimerStopEnd);
}

bool CTimeoutTickTimer::IsRunning()
{
    const bool running = running_;
    Trace("CTimeoutTickTimer::IsRunning", running ? JobsTexts::TimerIsRunningTrue : JobsTexts::TimerIsRunningFalse);
    return running;
}

std::uint32_t CTimeoutTickTimer::ReadLoop(Run& run)
{
    com::ApartmentScope apartment(COINIT_APARTMENTTHREADED);
    Trace("CTimeoutTickTimer::ReadLoop", JobsTexts::TimerLoopEnter);
    for (;;) {
        if (win32::waitForOne(*run.stop.GetHandle(), static_cast<std::uint32_t>(interval_), clock_) !=
            win32::WAIT_TIMEOUT)
            break;
        if (run.stop.IsSignaled())
            break;
        CAutoLock tick(tickLock_);
        if (!stopped_) {
            try {
                owner_->CreateJobTimeoutTick();
            } catch (...) {
                // The owner reports its own failures; a tick lost here is not worth the thread.
            }
        }
    }
    Trace("CTimeoutTickTimer::ReadLoop", JobsTexts::TimerLoopLeave);
    return 0;
}
