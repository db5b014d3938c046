#pragma once
// The objects a thread can wait for (events, mutexes, semaphores, finished threads) and the waits
// themselves, with the semantics of WaitForSingleObject / WaitForMultipleObjects: the result is
// WAIT_OBJECT_0 + index of the object that was ready, or WAIT_TIMEOUT. A wait for several objects
// takes from exactly one of them (an auto-reset event is cleared, a semaphore counted down, a mutex
// owned), the first ready one in the order given; the others are left as they were.
// All waitable objects share one lock, so a wait for any of them sees a consistent state.
#include "platform/win32/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

namespace win32 {

class Waitable {
public:
    Waitable() = default;
    virtual ~Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

protected:
    // Called with the shared lock held: true when the object is ready, after taking what a
    // satisfied wait takes from it.
    virtual bool acquireLocked() = 0;
    // Called with the shared lock held after the object became ready: wakes the threads waiting on it.
    void notifyLocked();
    static std::mutex& sharedLock();

private:
    friend std::uint32_t waitForAny(std::span<Waitable* const>, std::uint32_t, Clock&);
    std::vector<std::condition_variable*> waiters_;
};

// timeoutMs: milliseconds on `clock`, or INFINITE. With a clock other than the system clock (a
// test's FakeClock) the time-out runs out when that clock has been moved past it.
std::uint32_t waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs, Clock& clock = Clock::system());
std::uint32_t waitForAny(std::initializer_list<Waitable*> objects, std::uint32_t timeoutMs, Clock& clock = Clock::system());
std::uint32_t waitForOne(Waitable& object, std::uint32_t timeoutMs, Clock& clock = Clock::system());

} // namespace win32
