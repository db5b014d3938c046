#pragma once
// Anything a CScopedLock can hold.

namespace Threading {

class ILockable {
public:
    virtual ~ILockable() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

} // namespace Threading
