#pragma once
// A critical section: a lock its owning thread may take again (each enter needs a leave).
// Meets the Lockable requirements, so std::lock_guard and std::unique_lock work with it.
#include <mutex>

namespace win32 {

class CriticalSection {
public:
    void enter() { mutex_.lock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

    void lock() { enter(); }
    bool try_lock() { return tryEnter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace win32
