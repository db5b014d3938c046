#include "platform/win32/Waitable.h"

#include "platform/win32/Win32Error.h"

#include <algorithm>

namespace win32 {

namespace {
// How often a wait timed by a clock other than the system's looks at that clock.
constexpr auto kForeignClockSlice = std::chrono::milliseconds(1);
} // namespace

std::mutex& Waitable::sharedLock()
{
    static std::mutex lock;
    return lock;
}

void Waitable::notifyLocked()
{
    for (std::condition_variable* waiter : waiters_)
        waiter->notify_one();
}

std::uint32_t waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs, Clock& clock)
{
    if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end())
        return WAIT_FAILED;
    const bool systemClock = &clock == &Clock::system();
    const Clock::TimePoint deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    std::condition_variable wakeUp;
    std::unique_lock<std::mutex> lock(Waitable::sharedLock());
    bool registered = false;
    std::uint32_t result = WAIT_TIMEOUT;
    for (;;) {
        bool acquired = false;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->acquireLocked()) {
                result = WAIT_OBJECT_0 + static_cast<std::uint32_t>(i);
                acquired = true;
                break;
            }
        }
        if (acquired || timeoutMs == 0)
            break;
        if (timeoutMs != INFINITE && clock.now() >= deadline)
            break;
        if (!registered) {
            for (Waitable* object : objects)
                object->waiters_.push_back(&wakeUp);
            registered = true;
        }
        if (timeoutMs == INFINITE)
            wakeUp.wait(lock);
        else if (systemClock)
            wakeUp.wait_until(lock, deadline);
        else
            wakeUp.wait_for(lock, kForeignClockSlice);
    }
    if (registered) {
        for (Waitable* object : objects)
            std::erase(object->waiters_, &wakeUp);
    }
    return result;
}

std::uint32_t waitForAny(std::initializer_list<Waitable*> objects, std::uint32_t timeoutMs, Clock& clock)
{
    return waitForAny(std::span<Waitable* const>(objects.begin(), objects.size()), timeoutMs, clock);
}

std::uint32_t waitForOne(Waitable& object, std::uint32_t timeoutMs, Clock& clock)
{
    Waitable* objects[] = {&object};
    return waitForAny(std::span<Waitable* const>(objects), timeoutMs, clock);
}

} // namespace win32
