#include "platform/win32/Waitable.h"

#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <optional>
#include <thread>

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

Waitable::StateChange::StateChange() : lock_(sharedLock()) {}

void Waitable::StateChange::wake(Waitable& ready)
{
    for (Waiter* waiter : ready.waiters_) {
        waiter->wakesInFlight.fetch_add(1, std::memory_order_relaxed);
        if (count_ < few_.size())
            few_[count_++] = waiter;
        else
            more_.push_back(waiter);
    }
}

Waitable::StateChange::~StateChange()
{
    lock_.unlock();
    const auto deliver = [](Waiter* waiter) {
        waiter->wakeUp.notify_one();
        waiter->wakesInFlight.fetch_sub(1, std::memory_order_release);
    };
    for (std::size_t i = 0; i < count_; ++i)
        deliver(few_[i]);
    for (Waiter* waiter : more_)
        deliver(waiter);
}

namespace {
// Set once the thread's own waiter has ended (waits after it, in the thread's last moments, use one
// of their own).
thread_local bool ownWaiterEnded = false;

void awaitDeliveries(const std::atomic<int>& wakesInFlight)
{
    while (wakesInFlight.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}
} // namespace

// Each thread waits through one waiter of its own for its whole life: a wake-up handed out for an
// earlier wait may still arrive after that wait ended (its waker notifies after releasing the lock)
// and then only makes a later wait look again. The waiter ends with its thread, once no wake-up for
// it is under way.
Waitable::Waiter* Waitable::threadWaiter()
{
    struct Own {
        Waiter waiter;
        ~Own()
        {
            awaitDeliveries(waiter.wakesInFlight);
            ownWaiterEnded = true;
        }
    };
    if (ownWaiterEnded)
        return nullptr;
    thread_local Own own;
    return &own.waiter;
}

std::uint32_t waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs, Clock& clock)
{
    if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end())
        return WAIT_FAILED;
    const bool systemClock = &clock == &Clock::system();
    const Clock::TimePoint deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    std::optional<Waitable::Waiter> late;
    Waitable::Waiter* own = Waitable::threadWaiter();
    Waitable::Waiter& waiter = own != nullptr ? *own : late.emplace();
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
                object->waiters_.push_back(&waiter);
            registered = true;
        }
        if (timeoutMs == INFINITE)
            waiter.wakeUp.wait(lock);
        else if (systemClock)
            waiter.wakeUp.wait_until(lock, deadline);
        else
            waiter.wakeUp.wait_for(lock, kForeignClockSlice);
    }
    if (registered) {
        for (Waitable* object : objects)
            std::erase(object->waiters_, &waiter);
    }
    lock.unlock();
    if (late)
        awaitDeliveries(late->wakesInFlight);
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
