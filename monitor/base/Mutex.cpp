#include "monitor/base/Mutex.h"

#include <chrono>

namespace monitor {

std::uint32_t Mutex::Wait(std::uint32_t timeoutMs)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(state_);
    if (owner_ != self) {
        const auto free = [this] { return owner_ == std::thread::id(); };
        ++waiters_;
        bool taken = true;
        if (timeoutMs == kInfinite)
            released_.wait(guard, free);
        else
            taken = released_.wait_for(guard, std::chrono::milliseconds(timeoutMs), free);
        --waiters_;
        if (!taken)
            return kWaitTimeout;
        owner_ = self;
    }
    ++depth_;
    return kWaitObject0;
}

bool Mutex::Release()
{
    std::unique_lock<std::mutex> guard(state_);
    if (owner_ != std::this_thread::get_id())
        return false;
    if (--depth_ > 0)
        return true;
    owner_ = std::thread::id();
    // Notified under the lock: a waiter that takes the mutex may end its life right after.
    if (waiters_ > 0)
        released_.notify_one();
    return true;
}

bool Mutex::OwnedByCaller() const
{
    std::lock_guard<std::mutex> guard(state_);
    return owner_ == std::this_thread::get_id();
}

} // namespace monitor
