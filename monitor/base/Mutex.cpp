#include "monitor/base/Mutex.h"

namespace monitor {

std::uint32_t Mutex::Wait(std::uint32_t timeoutMs)
{
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(lock_);
    auto available = [&] { return depth_ == 0 || owner_ == self; };
    if (timeoutMs == kInfinite) {
        released_.wait(guard, available);
    } else if (!released_.wait_for(guard, std::chrono::milliseconds(timeoutMs), available)) {
        return kWaitTimeout;
    }
    owner_ = self;
    ++depth_;
    return kWaitObject0;
}

bool Mutex::Release()
{
    {
        std::lock_guard guard(lock_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id())
            return false;
        if (--depth_ > 0)
            return true;
        owner_ = std::thread::id();
    }
    released_.notify_one();
    return true;
}

bool Mutex::OwnedByCaller() const
{
    std::lock_guard guard(lock_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

} // namespace monitor
