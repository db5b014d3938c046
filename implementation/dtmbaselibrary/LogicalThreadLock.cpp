#include "implementation/dtmbaselibrary/LogicalThreadLock.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/OsAbstraction.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Win32Error.h"

#include <stdexcept>

namespace Threading {

CLogicalThreadLock::CLogicalThreadLock() = default;

bool CLogicalThreadLock::tryAcquireLocked(const GUID& caller, bool woken)
{
    bool take;
    if (depth_ > 0)
        take = owner_ == caller;
    else
        // A free lock goes to a woken waiter, or to a newcomer only when nobody is queued before it.
        take = woken || waiting_ == 1;
    if (!take)
        return false;
    if (depth_ == 0)
        owner_ = caller;
    --waiting_;
    ++depth_;
    return true;
}

void CLogicalThreadLock::Lock()
{
    GUID caller{};
    if (FAILED(COsAbstraction::Instance().CoGetCurrentLogicalThreadId(&caller)))
        throw std::runtime_error("::CoGetCurrentLogicalThreadId failed!");
    {
        CAutoLock lock(guard_);
        ++waiting_;
        if (tryAcquireLocked(caller, false))
            return;
    }
    for (;;) {
        win32::Waitable* handles[] = {wake_.GetHandle()};
        DWORD index = 0;
        const HRESULT waited = CoWaitForMultipleHandles(0, win32::INFINITE, 1, handles, &index);
        CAutoLock lock(guard_);
        if (FAILED(waited)) {
            --waiting_;
            // The wake event may carry a hand-off meant for another waiter: never swallow it, and
            // pass the lock on when it is free and others still wait.
            if (depth_ == 0) {
                if (waiting_ > 0)
                    wake_.Set();
                else
                    wake_.Reset();
            }
            throw std::runtime_error("::WaitForEvent failed!");
        }
        // Only a hand-off of a free lock (or of one held by this very chain) lets the waiter in.
        if (tryAcquireLocked(caller, true))
            return;
    }
}

void CLogicalThreadLock::Unlock()
{
    CAutoLock lock(guard_);
    if (depth_ == 0)
        return;
    if (--depth_ > 0)
        return;
    owner_ = GUID{};
    if (waiting_ > 0)
        wake_.Set(); // releases exactly one waiter
}

std::int32_t CLogicalThreadLock::GetWaitingCount()
{
    CAutoLock lock(guard_);
    return waiting_;
}

} // namespace Threading
