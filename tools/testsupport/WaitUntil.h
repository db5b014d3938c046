#pragma once
// Waits for a condition that another process or thread brings about, within a bound of seconds.
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True as soon as `ready()` holds; false when it still does not once `limit` has passed. Between two
// polls it runs `serve` when given (the waiting thread's own messages or events, which the condition
// may need) and sleeps `poll`; a short `poll` catches a state that holds only for a moment.
inline bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(20),
                      std::chrono::milliseconds poll = std::chrono::milliseconds(5),
                      const std::function<void()>& serve = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ready();
        if (serve)
            serve();
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace testsupport
