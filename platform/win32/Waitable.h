#pragma once
// The objects a thread can wait for (events, mutexes, semaphores, finished threads) and the waits
// themselves, with the semantics of WaitForSingleObject / WaitForMultipleObjects: the result is
// WAIT_OBJECT_0 + index of the object that was ready, or WAIT_TIMEOUT. A wait for several objects
// takes from exactly one of them (an auto-reset event is cleared, a semaphore counted down, a mutex
// owned), the first ready one in the order given; the others are left as they were.
// All waitable objects share one lock, so a wait for any of them sees a consistent state.
#include "platform/win32/Clock.h"

#include <array>
#include <atomic>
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

private:
    // A waiting thread: woken through its condition variable; wakesInFlight counts the wake-ups
    // handed out for it and not yet delivered.
    struct Waiter {
        std::condition_variable wakeUp;
        std::atomic<int> wakesInFlight{0};
    };
    // The calling thread's own waiter; null in the thread's last moments, after it has ended.
    static Waiter* threadWaiter();

protected:
    // The shared lock, held while an object's state changes. The threads waiting on an object that
    // became ready (wake()) are woken once the lock is released, so a woken thread does not at once
    // block again on the lock its waker still holds.
    class StateChange {
    public:
        StateChange();
        ~StateChange();
        StateChange(const StateChange&) = delete;
        StateChange& operator=(const StateChange&) = delete;
        void wake(Waitable& ready);

    private:
        std::unique_lock<std::mutex> lock_;
        std::array<Waiter*, 4> few_{};
        std::size_t count_ = 0;
        std::vector<Waiter*> more_;
    };

    // Called with the shared lock held: true when the object is ready, after taking what a
    // satisfied wait takes from it.
    virtual bool acquireLocked() = 0;
    static std::mutex& sharedLock();

private:
    friend std::uint32_t waitForAny(std::span<Waitable* const>, std::uint32_t, Clock&);
    std::vector<Waiter*> waiters_;
};

// timeoutMs: milliseconds on `clock`, or INFINITE. With a clock other than the system clock (a
// test's FakeClock) the time-out runs out when that clock has been moved past it.
std::uint32_t waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs, Clock& clock = Clock::system());
std::uint32_t waitForAny(std::initializer_list<Waitable*> objects, std::uint32_t timeoutMs, Clock& clock = Clock::system());
std::uint32_t waitForOne(Waitable& object, std::uint32_t timeoutMs, Clock& clock = Clock::system());

} // namespace win32
