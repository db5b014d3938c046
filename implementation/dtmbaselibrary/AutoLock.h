/*
 * Holds a critical section through a pointer that doubles as the ownership flag: non-null means
 * the destructor still has a Leave to make.
 */
#pragma once
// Enters a critical section for a scope; Unlock leaves it early (once).
#include "implementation/dtmbaselibrary/CriticalSection.h"

class CAutoLock {
public:
    explicit CAutoLock(Threading::CCriticalSection* section) : section_(section)
    {
        if (section_ != nullptr)
            section_->Enter();
    }
    explicit CAutoLock(Threading::CCriticalSection& section) : CAutoLock(&section) {}
    ~CAutoLock() { Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    void Unlock()
    {
        if (section_ != nullptr) {
            section_->Leave();
            // Clearing the pointer keeps the destructor from leaving a second time after an early
            // Unlock.
            section_ = nullptr;
        }
    }

private:
    Threading::CCriticalSection* section_;
};
