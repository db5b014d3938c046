/*
 * Keeps an owning thread and a count of its takes; acquireLocked lets a thread in when the count
 * is zero or it already owns the mutex.
 */
#include "platform/win32/Mutex.h"

namespace win32 {

Mutex::Mutex(bool initiallyOwned)
{
    if (initiallyOwned) {
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }
}

bool Mutex::release()
{
    StateChange change;
    if (count_ == 0 || owner_ != std::this_thread::get_id())
        return false;
    // Taken twice, the mutex wakes waiters at the second release.
    if (--count_ == 0) {
        owner_ = std::thread::id();
        change.wake(*this);
    }
    return true;
}

bool Mutex::acquireLocked()
{
    const std::thread::id self = std::this_thread::get_id();
    if (count_ != 0 && owner_ != self)
        return false;
    owner_ = self;
    ++count_;
    return true;
}

} // namespace win32
