#pragma once
// The events an apartment thread waits on while it keeps dispatching its messages: manual- or
// auto-reset, and a wait for any of several with a time-out, in which an auto-reset event is
// consumed only by the wait that returns it.
#include "platform/com/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace com {

class Event {
public:
    Event(bool manualReset, bool initiallySignalled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    void set();
    void reset();
    bool isSignalled() const;

    // Waits for any of the events; the index of the one that ended the wait, or nullopt when the
    // time-out passed (nullopt time-out: no limit).
    static std::optional<std::size_t> waitForAny(Event* const* events, std::size_t count,
                                                 std::optional<std::chrono::milliseconds> timeout);
    bool wait(std::optional<std::chrono::milliseconds> timeout);

private:
    struct Waiter {
        std::mutex lock;
        std::condition_variable wake;
        bool woken = false;
    };
    // Consumes the signal (auto-reset) when set; otherwise registers the waiter. Both under lock_.
    bool takeOrRegister(Waiter* waiter);
    void unregister(Waiter* waiter);

    mutable std::mutex lock_;
    const bool manualReset_;
    bool signalled_;
    std::vector<Waiter*> waiters_;
};

} // namespace com
