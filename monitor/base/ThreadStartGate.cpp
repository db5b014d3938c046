/*
 * A gate that leaves Closed once, for Open or Cancelled: whichever of Open and Cancel gets the
 * lock first decides, and later calls return false. Pass sleeps on the condition variable until
 * then, while WaitForThreadEnd polls two atomics against a clock.
 */
#include "monitor/base/ThreadStartGate.h"

namespace monitor {

bool ThreadStartGate::Open()
{
    {
        std::lock_guard guard(lock_);
        if (state_ != State::Closed)
            return false;
        state_ = State::Open;
    }
    changed_.notify_all();
    return true;
}

bool ThreadStartGate::Cancel()
{
    {
        std::lock_guard guard(lock_);
        if (state_ != State::Closed)
            return false;
        state_ = State::Cancelled;
    }
    changed_.notify_all();
    return true;
}

bool ThreadStartGate::IsClosed() const
{
    std::lock_guard guard(lock_);
    return state_ == State::Closed;
}

bool ThreadStartGate::Pass()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return state_ != State::Closed; });
    return state_ == State::Open;
}

bool WaitForThreadEnd(const std::atomic<bool>& ended, const std::atomic<bool>& finished, win32::Clock& clock,
                      std::chrono::milliseconds limit)
{
    if (ended.load() || finished.load())
        return true;
    const auto start = clock.now();
    for (;;) {
        if (ended.load() || finished.load())
            return true;
        // The flags are read before the clock in each round, so a thread that ends during the last
        // sleep still counts as ended.
        if (clock.now() - start > limit)
            return false;
        clock.sleepFor(std::chrono::milliseconds(2));
    }
}

} // namespace monitor
