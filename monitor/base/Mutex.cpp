#include "monitor/base/Mutex.h"

#include <chrono>

namespace monitor {

std::uint32_t Mutex::Wait(std::uint32_t timeoutMs)
{
    if (timeoutMs == kInfinite)
        lock_.lock();
    else if (!lock_.try_lock_for(std::chrono::milliseconds(timeoutMs)))
        return kWaitTimeout;
    if (depth_++ == 0)
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return kWaitObject0;
}

bool Mutex::Release()
{
    if (!OwnedByCaller())
        return false;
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
