#pragma once
// What both builds of BaseThread share: the gate a new thread waits at until its object is complete,
// and the bounded wait for a thread's end.
#include "platform/win32/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace monitor {

class ThreadStartGate {
public:
    explicit ThreadStartGate(bool open) : state_(open ? State::Open : State::Closed) {}

    // Lets the waiting thread run; false when the gate was not closed any more.
    bool Open();
    // Makes the waiting thread end without running its body; false when the gate was not closed any more.
    bool Cancel();
    bool IsClosed() const;
    // Blocks the new thread at the gate: true to run the body, false when the start was cancelled.
    bool Pass();

private:
    enum class State { Closed, Open, Cancelled };
    mutable std::mutex lock_;
    std::condition_variable changed_;
    State state_;
};

// Polls every 2 ms until `ended` or `finished` is set or `limit` has passed on `clock`.
// True when the thread ended (or reported it finished), false when the limit ran out.
bool WaitForThreadEnd(const std::atomic<bool>& ended, const std::atomic<bool>& finished, win32::Clock& clock,
                      std::chrono::milliseconds limit);

inline constexpr std::chrono::milliseconds kStopWaitLimit{10000};

} // namespace monitor
