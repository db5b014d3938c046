#pragma once
// The process-wide state that ends the driver when its command client goes away: 0 running, 1 the
// command client's pipe was lost (set by its handler thread), 2 shut-down started (set by the watch
// on the user-interface thread, which then closes the program). It only moves forward.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quandrix {

class PipeLostState {
public:
    static constexpr int Running = 0;
    static constexpr int Lost = 1;
    static constexpr int ShutDown = 2;

    int Get() const;
    // 0 -> 1; later states stay.
    void ReportLost();
    // The watch step: true exactly once, when it moves 1 to 2; the caller then closes the program.
    bool Watch();
    // Waits until the state has left 0 or the time ran out; true when it has left 0.
    bool WaitWhileRunning(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int state_ = Running;
};

PipeLostState& ProcessPipeLostState();

} // namespace quandrix
