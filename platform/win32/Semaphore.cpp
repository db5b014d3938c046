/*
 * Keeps a count between zero and a maximum of at least one, which release raises before waking
 * waiters and acquireLocked lowers.
 */
#include "platform/win32/Semaphore.h"

#include <algorithm>

namespace win32 {

Semaphore::Semaphore(long initialCount, long maximumCount)
    : count_(std::clamp(initialCount, 0L, std::max(maximumCount, 1L))), maximum_(std::max(maximumCount, 1L))
{
}

bool Semaphore::release(long count, long* previousCount)
{
    StateChange change;
    // Subtracting avoids overflow: at 3 of 5, a count of 3 is refused.
    if (count <= 0 || count > maximum_ - count_)
        return false;
    if (previousCount)
        *previousCount = count_;
    count_ += count;
    change.wake(*this);
    return true;
}

bool Semaphore::acquireLocked()
{
    if (count_ == 0)
        return false;
    --count_;
    return true;
}

} // namespace win32
