/*
 * Guards a small state machine with one mutex; ReportLost wakes waiting threads, while Watch
 * consumes the loss.
 */
#include "driver/core/PipeLostState.h"

namespace quandrix {

int PipeLostState::Get() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void PipeLostState::ReportLost()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != Running)
            return;
        state_ = Lost;
    }
    changed_.notify_all();
}

bool PipeLostState::Watch()
{
    std::lock_guard lock(mutex_);
    if (state_ != Lost)
        return false;
    state_ = ShutDown;
    return true;
}

bool PipeLostState::WaitWhileRunning(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a loss reported earlier returns true at once.
    return changed_.wait_for(lock, limit, [this] { return state_ != Running; });
}

PipeLostState& ProcessPipeLostState()
{
    static PipeLostState state;
    return state;
}

} // namespace quandrix
