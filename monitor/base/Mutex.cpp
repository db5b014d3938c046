/*
 * Adds an owner and a depth to a recursive mutex, so that Release can refuse a thread that does
 * not hold it. Wait and Release must pair up: after two Waits the first Release leaves depth 1 and
 * the owner in place.
 */
#include "monitor/base/Mutex.h"

#include <chrono>
#include <thread>

namespace monitor {

namespace {

// How long a bounded wait sleeps between two attempts.
constexpr std::chrono::milliseconds PollStep{1};

} // namespace

bool Mutex::TryLockFor(std::uint32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The lock is tried before the clock is read, so a timeout of 0 still makes one attempt.
    while (!lock_.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(PollStep);
    }
    return true;
}

std::uint32_t Mutex::Wait(std::uint32_t timeoutMs)
{
    if (timeoutMs == kInfinite)
        lock_.lock();
    else if (!TryLockFor(timeoutMs))
        return kWaitTimeout;
    if (depth_++ == 0)
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return kWaitObject0;
}

bool Mutex::Release()
{
    if (!OwnedByCaller())
        return false;
    // The owner is cleared before the unlock; afterwards it could overwrite the id of the next
    // owner.
    if (--depth_ == 0)
        owner_.store(std::thread::id(), std::memory_order_relaxed);
    lock_.unlock();
    return true;
}

bool Mutex::OwnedByCaller() const
{
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

} // namespace monitor
