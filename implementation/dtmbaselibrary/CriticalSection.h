#pragma once
// A critical section: re-entrant for the thread that holds it. Owners enter and leave it directly or
// through CAutoLock; it also fits std::lock_guard.
#include "platform/win32/CriticalSection.h"

namespace Threading {

class CCriticalSection {
public:
    CCriticalSection() = default;
    virtual ~CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { section_.enter(); }
    void Leave() { section_.leave(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    win32::CriticalSection section_;
};

} // namespace Threading
