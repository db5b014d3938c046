#pragma once
// The time source of every piece of code with time-outs, retries or periodic work. Production code
// takes Clock::system(); tests hand in a FakeClock so they run in simulated time.
#include <chrono>

namespace win32 {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    // Milliseconds since an arbitrary start, as GetTickCount gives them (wraps after 49.7 days).
    unsigned int tickCount() const
    {
        return static_cast<unsigned int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count());
    }
    static Clock& system();
};

} // namespace win32
