/*
 * Supplies the real clock; steady_clock never runs backwards, so measured time-outs survive
 * changes to the system's date.
 */
#include "platform/win32/Clock.h"

#include <thread>

namespace win32 {

namespace {
class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};
} // namespace

Clock& Clock::system()
{
    // Built on first use, and by one thread only.
    static SystemClock clock;
    return clock;
}

} // namespace win32
