#pragma once
// Waits for a condition that another process or thread brings about, within a bound of seconds.
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True as soon as `ready()` holds; false when it still does not once `limit` has passed.
inline bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace testsupport
