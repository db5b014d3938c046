#include "platform/com/Event.h"

#include <algorithm>

namespace com {

Event::Event(bool manualReset, bool initiallySignalled) : manualReset_(manualReset), signalled_(initiallySignalled) {}

Event::~Event() = default;

void Event::set()
{
    // Waiters are woken under the event's lock: a waiter unregisters under the same lock before its
    // stack record goes, so it is never touched after that. (Lock order: event, then waiter.)
    std::lock_guard lock(lock_);
    signalled_ = true;
    for (Waiter* waiter : waiters_) {
        std::lock_guard wake(waiter->lock);
        waiter->woken = true;
        waiter->wake.notify_all();
    }
}

void Event::reset()
{
    std::lock_guard lock(lock_);
    signalled_ = false;
}

bool Event::isSignalled() const
{
    std::lock_guard lock(lock_);
    return signalled_;
}

bool Event::takeOrRegister(Waiter* waiter)
{
    std::lock_guard lock(lock_);
    if (signalled_) {
        if (!manualReset_)
            signalled_ = false;
        return true;
    }
    waiters_.push_back(waiter);
    return false;
}

void Event::unregister(Waiter* waiter)
{
    std::lock_guard lock(lock_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

std::optional<std::size_t> Event::waitForAny(Event* const* events, std::size_t count,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout)
        deadline = std::chrono::steady_clock::now() + *timeout;
    Waiter waiter;
    for (;;) {
        // Waiters are registered while each event is checked under its own lock, so a set()
        // between the check and the sleep still wakes this wait.
        std::optional<std::size_t> taken;
        std::size_t registered = 0;
        for (; registered < count; ++registered) {
            if (events[registered]->takeOrRegister(&waiter)) {
                taken = registered;
                break;
            }
        }
        if (!taken) {
            std::unique_lock lock(waiter.lock);
            if (deadline)
                waiter.wake.wait_until(lock, *deadline, [&] { return waiter.woken; });
            else
                waiter.wake.wait(lock, [&] { return waiter.woken; });
            waiter.woken = false;
        }
        for (std::size_t i = 0; i < registered; ++i)
            events[i]->unregister(&waiter);
        if (taken)
            return taken;
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            // One last look: a signal that came with the time-out still counts.
            for (std::size_t i = 0; i < count; ++i) {
                Waiter unused;
                if (events[i]->takeOrRegister(&unused))
                    return i;
                events[i]->unregister(&unused);
            }
            return std::nullopt;
        }
    }
}

bool Event::wait(std::optional<std::chrono::milliseconds> timeout)
{
    Event* self = this;
    return waitForAny(&self, 1, timeout).has_value();
}

} // namespace com
