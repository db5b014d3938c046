#pragma once
// The lock of every shared object of the monitor and the discovery code. It keeps the semantics the
// callers were written against: re-entrant for its owner, released only by the thread that owns it
// (a release from another thread fails instead of corrupting the lock), waits with or without a bound.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace monitor {

inline constexpr std::uint32_t kWaitObject0 = 0;          // the wait took the mutex
inline constexpr std::uint32_t kWaitTimeout = 0x102;      // the bound ran out first
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;   // wait without bound

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // kWaitObject0 once the calling thread owns the mutex (again), kWaitTimeout when the bound ran out.
    std::uint32_t Wait(std::uint32_t timeoutMs = kInfinite);
    // Gives up one level of ownership; false when the calling thread does not own the mutex.
    bool Release();
    bool OwnedByCaller() const;

private:
    bool TryLockFor(std::uint32_t timeoutMs);

    // One recursive lock operation per Wait and per Release: the status engine takes its locks a few
    // hundred thousand times a second. The owner is written only by the thread that holds the lock,
    // so a thread reads its own id there only while it owns the mutex; a release is checked against it
    // before the recursive mutex is touched. A bounded wait polls try_lock instead of the timed lock,
    // whose clock-based variant thread checkers do not see (they would then take the next unlock for
    // the release of a mutex nobody holds).
    std::recursive_mutex lock_;
    std::atomic<std::thread::id> owner_{};
    unsigned depth_ = 0; // touched only by the owner
};

// Holds a Mutex for one scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Wait(); }
    ~MutexLock() { mutex_.Release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// The wrappers by the names the monitor's code uses. Creating and closing a mutex are the Mutex
// object's constructor and destructor.
inline std::uint32_t MutexWait(Mutex& mutex) { return mutex.Wait(); }
inline bool MutexRelease(Mutex& mutex) { return mutex.Release(); }

} // namespace monitor
