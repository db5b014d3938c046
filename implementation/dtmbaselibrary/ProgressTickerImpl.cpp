/*
 * Reports progress to a notification target from a worker thread, either in fixed percentage steps
 * until told to stop or in proportion to a set duration. Start makes the events and the thread,
 * and a run can begin only after it; an accepted RunProgress call sets the state and wakes the
 * worker, which goes back to Idle when the run ends. Callers and worker share settings and state
 * under lock_, and the worker notifies from copies taken under that lock, without holding it. Stop
 * ends the thread before it releases the events.
 */
#include "implementation/dtmbaselibrary/ProgressTickerImpl.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/ThreadRunner.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace {

constexpr std::uint32_t kNoDuration = 0xFFFFFFFFu;

std::uint64_t millisecondsBetween(win32::Clock::TimePoint from, win32::Clock::TimePoint to)
{
    // A negative count would turn into a huge unsigned number, so an end that is not later gives
    // 0.
    if (to <= from)
        return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

} // namespace

CProgressTickerImpl::CProgressTickerImpl(win32::Clock& clock) : clock_(clock) {}

CProgressTickerImpl::~CProgressTickerImpl()
{
    Stop();
}

bool CProgressTickerImpl::Start(IDTMNotification* target, IProgressCompletion* completion, bool show)
{
    {
        CAutoLock lock(lock_);
        target_ = target;
        completion_ = completion;
        show_ = show;
        // On a ticker already started, only the target, the completion and the show flag change;
        // the worker picks them up with its next settings() copy.
        if (state_ != Stopped)
            return true;
    }
    try {
        startEvent_ = std::make_unique<Threading::CEvent>(false, false);
        stopEvent_ = std::make_unique<Threading::CEvent>(false, false);
        quitEvent_ = std::make_unique<Threading::CEvent>(true, false);
    } catch (const std::bad_alloc&) {
        startEvent_.reset();
        stopEvent_.reset();
        quitEvent_.reset();
        return false;
    }
    thread_ = Threading::CThreadRunner<CProgressTickerImpl>::Run(this, &CProgressTickerImpl::WorkerThread);
    if (!thread_.IsValid()) {
        startEvent_.reset();
        stopEvent_.reset();
        quitEvent_.reset();
        return false;
    }
    setState(Idle);
    return true;
}

void CProgressTickerImpl::Stop()
{
    if (GetState() == Stopped)
        return;
    if (thread_.IsValid()) {
        quitEvent_->Set();
        // lock_ is not held during this wait: the worker needs it for settings() and setState(),
        // and the two threads would wait for each other. Messages are pumped because a last
        // SignalProgress may need this thread's apartment.
        Threading::WaitWithMessagePump(thread_.GetWaitHandle(), win32::INFINITE);
        thread_.Close();
    }
    startEvent_.reset();
    stopEvent_.reset();
    quitEvent_.reset();
    setState(Stopped);
}

bool CProgressTickerImpl::beginRunLocked(State kind)
{
    // A stop meant for an earlier run (or sent while none was going) must not end this one.
    stopEvent_->Reset();
    // The caller holds lock_, so a worker woken by startEvent_ waits in GetState() until the call
    // is over and then reads this kind. If the signal fails, the state goes back to Idle so that a
    // later call is not refused as already running.
    state_ = kind;
    if (!startEvent_->Set()) {
        state_ = Idle;
        return false;
    }
    return true;
}

// The checks come before the settings are stored, so a call they turn away leaves a running ticker
// as it was.
bool CProgressTickerImpl::RunProgress(std::uint32_t intervalMs, int percentStep, const _bstr_t& title)
{
    CAutoLock lock(lock_);
    if (state_ == Stopped)
        throw CBaseException(DTM_LOCATION("CProgressTickerImpl::RunProgress"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    // Below 1 the display would never move (or show negative percentages).
    if (percentStep < 1 || percentStep > 100)
        throw CBaseException(DTM_LOCATION("CProgressTickerImpl::RunProgress"), FrameworkError::InvalidFunctionArgument,
                             _bstr_t("dwPercentStep=") + CConversions::to_string(static_cast<long>(percentStep)));
    if (state_ == RunningByDuration || state_ == RunningBySteps)
        return false;
    percentStep_ = percentStep;
    interval_ = intervalMs;
    title_ = title;
    return beginRunLocked(RunningBySteps);
}

bool CProgressTickerImpl::RunProgress(std::uint32_t intervalMs, std::uint32_t durationMs, const _bstr_t& title)
{
    CAutoLock lock(lock_);
    // Taken over first: a refused call still retimes and retitles a running duration run. The
    // worker reads them under the same lock.
    interval_ = intervalMs;
    duration_ = durationMs;
    title_ = title;
    if (state_ == RunningByDuration || state_ == RunningBySteps)
        return false;
    if (state_ == Stopped)
        throw CBaseException(DTM_LOCATION("CProgressTickerImpl::RunProgress"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    if (durationMs == kNoDuration)
        return false;
    return beginRunLocked(RunningByDuration);
}

CProgressTicker::State CProgressTickerImpl::WaitUntilStopped(bool pumpMessages)
{
    {
        CAutoLock lock(lock_);
        // Only a run that is going is told to stop, so no stale signal is left behind.
        if ((state_ == RunningByDuration || state_ == RunningBySteps) && stopEvent_)
            stopEvent_->Set();
    }
    // The loop polls without holding lock_, so the worker can set Idle. It does that after the
    // last notification of a run, so that notification has been made by the time Idle is seen.
    for (;;) {
        const State state = GetState();
        if (state == Idle || state == Stopped)
            return state;
        // The ticker's last progress may be on its way to this apartment.
        if (pumpMessages)
            Threading::PumpMessagesWithoutInput();
        else
            Threading::ServeApartment();
        std::this_thread::yield();
    }
}

CProgressTicker::State CProgressTickerImpl::GetState()
{
    CAutoLock lock(lock_);
    return state_;
}

void CProgressTickerImpl::setState(State state)
{
    CAutoLock lock(lock_);
    state_ = state;
}

// One copy under one lock keeps the values of a call together. The pointers are copied as they
// are, so the target and the completion must stay alive while the worker may use them.
CProgressTickerImpl::Settings CProgressTickerImpl::settings()
{
    CAutoLock lock(lock_);
    return {target_, completion_, show_, interval_, duration_, percentStep_, title_};
}

void CProgressTickerImpl::notify(const Settings& settings, std::uint16_t percent, bool show)
{
    if (settings.target == nullptr)
        return;
    GuardLogging(_bstr_t(), DTM_CALL_SITE("CProgressTickerImpl::WorkerThread"),
                 [&] { settings.target->SignalProgress(settings.title, percent, show); });
}

bool CProgressTickerImpl::waitUntil(win32::Clock::TimePoint deadline)
{
    win32::Waitable* signals[] = {quitEvent_->GetHandle(), stopEvent_->GetHandle()};
    if (&clock_ == &win32::Clock::system()) {
        const std::uint64_t wait = millisecondsBetween(clock_.now(), deadline);
        // The cap keeps a long wait finite: 0xFFFFFFFF would mean waiting without end.
        const std::uint32_t result =
            win32::waitForAny(std::span(signals), static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, 0xFFFFFFFEu)));
        return result != win32::WAIT_TIMEOUT;
    }
    // Another clock (simulated time) is looked at between short waits, so the deadline stays
    // where it was set however the clock moves.
    for (;;) {
        if (win32::waitForAny(std::span(signals), 0) != win32::WAIT_TIMEOUT)
            return true;
        if (clock_.now() >= deadline)
            return false;
        if (win32::waitForAny(std::span(signals), 1) != win32::WAIT_TIMEOUT)
            return true;
    }
}

void CProgressTickerImpl::stepLoop(win32::Clock::TimePoint start)
{
    // Deadlines count from the start of the run, so the intervals do not drift by the time the
    // notifications take; a round that falls behind starts afresh from now.
    win32::Clock::TimePoint deadline = start;
    int percent = 0;
    for (;;) {
        const Settings round = settings();
        deadline += std::chrono::milliseconds(round.interval);
        // With an interval of 100, deadlines fall at 100 and 200; if the first notification lasts
        // until 350, 200 has passed and the next deadline becomes 450.
        if (const auto now = clock_.now(); deadline < now)
            deadline = now + std::chrono::milliseconds(round.interval);
        if (waitUntil(deadline))
            return;
        // A step of 30 gives 30, 60, 90 and 100, then starts again with 30. The loop has no end of
        // its own; quit or stop leaves it.
        percent = std::min(percent + round.percentStep, 100);
        notify(round, static_cast<std::uint16_t>(percent), round.show);
        if (percent >= 100)
            percent = 0;
    }
}

void CProgressTickerImpl::durationLoop(win32::Clock::TimePoint start)
{
    win32::Clock::TimePoint deadline = start;
    for (;;) {
        const Settings round = settings();
        // Worked out anew each round, so a duration changed during the run still counts from its
        // start, and the last interval is cut short to meet it.
        const auto end = start + std::chrono::milliseconds(round.duration);
        deadline += std::chrono::milliseconds(round.interval);
        if (const auto now = clock_.now(); deadline < now)
            deadline = now + std::chrono::milliseconds(round.interval);
        deadline = std::min(deadline, end);
        if (waitUntil(deadline))
            return;
        const std::uint64_t elapsed = millisecondsBetween(start, clock_.now());
        const Settings after = settings();
        // A duration of 0 ends here too, which keeps the division below from dividing by zero.
        // OnProgressCompleted is called only on this path, not after a stop or quit.
        if (elapsed >= after.duration) {
            if (after.completion != nullptr)
                GuardLogging(_bstr_t(), DTM_CALL_SITE("CProgressTickerImpl::WorkerThread"),
                             [&] { after.completion->OnProgressCompleted(); });
            return;
        }
        // Rounds to the nearest percent: 335 of 1000 ms gives (67000 + 1000) / 2000 = 34, and 333
        // gives 33.
        const std::uint64_t percent = (elapsed * 200 + after.duration) / (2ull * after.duration);
        notify(after, static_cast<std::uint16_t>(percent), after.show);
    }
}

std::uint32_t CProgressTickerImpl::WorkerThread()
{
    // The target is a COM object of the DTM base.
    com::ApartmentScope apartment(COINIT_APARTMENTTHREADED);
    for (;;) {
        const std::uint32_t woken = win32::waitForAny({quitEvent_->GetHandle(), startEvent_->GetHandle()}, win32::INFINITE);
        if (woken != win32::WAIT_OBJECT_0 + 1)
            break;
        const State kind = GetState();
        const auto start = clock_.now();
        const Settings first = settings();
        notify(first, 0, first.show);
        if (kind == RunningBySteps)
            stepLoop(start);
        else if (kind == RunningByDuration)
            durationLoop(start);
        const Settings last = settings();
        // Sent however the run ended, stopped or completed, with the show flag off. Idle follows
        // only afterwards, because WaitUntilStopped takes Idle as the end of the run.
        notify(last, 100, false);
        setState(Idle);
    }
    setState(Idle);
    return 0;
}

CProgressTicker* CreateProgressTicker()
{
    return new (std::nothrow) CProgressTickerImpl();
}
