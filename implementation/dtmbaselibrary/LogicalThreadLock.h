#pragma once
// A lock that is re-entrant per COM logical thread instead of per operating-system thread: a call
// that leaves the DTM through COM and comes back on another thread of the same causality chain
// passes, every other caller waits (an apartment thread keeps serving its messages meanwhile).
// There is no time-out: a waiter waits until the lock is handed to it.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ILockable.h"
#include "platform/com/Guid.h"

#include <cstdint>

namespace Threading {

class CLogicalThreadLock : public ILockable {
public:
    CLogicalThreadLock();

    // std::runtime_error "::CoGetCurrentLogicalThreadId failed!" or "::WaitForEvent failed!".
    void Lock() override;
    // Does not check the caller: the owner's last Unlock hands the lock to one waiter.
    void Unlock() override;

    // Callers inside Lock that have not acquired yet.
    std::int32_t GetWaitingCount();

private:
    // Under the guard: takes the lock when it is free for the caller.
    bool tryAcquireLocked(const GUID& caller, bool queuedBefore);

    CCriticalSection guard_;
    CEvent wake_{false, false};
    GUID owner_{};
    std::int32_t waiting_ = 0;
    std::int32_t depth_ = 0;
};

} // namespace Threading
