#pragma once
// Holds an ILockable for a scope; a null lockable is allowed and locks nothing.
#include "implementation/dtmbaselibrary/ILockable.h"

namespace Threading {

class CScopedLock {
public:
    explicit CScopedLock(ILockable* lockable) : lockable_(lockable)
    {
        if (lockable_ != nullptr)
            lockable_->Lock();
    }
    ~CScopedLock()
    {
        if (lockable_ != nullptr)
            lockable_->Unlock();
        lockable_ = nullptr;
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    ILockable* lockable_;
};

} // namespace Threading
