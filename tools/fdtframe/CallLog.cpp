/*
 * Keeps a list of received calls that several threads may fill and query, guarded by one mutex.
 * Each recorded call wakes waiters in two ways: a condition variable for threads that simply
 * block, and an event for a thread that must keep dispatching COM calls while it waits.
 */
#include "tools/fdtframe/CallLog.h"

#include "platform/com/Apartment.h"

#include <algorithm>

namespace fdtframe {

void CallLog::record(std::string method, std::vector<std::string> arguments)
{
    GUID logicalThread{};
    CoGetCurrentLogicalThreadId(&logicalThread);
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(method), std::move(arguments), std::this_thread::get_id(), logicalThread});
    }
    // Both signals come after the lock is released and the call is stored, so a woken waiter can
    // take the mutex and find the new entry.
    changed_.notify_all();
    recorded_.set();
}

std::vector<FrameCall> CallLog::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<FrameCall> CallLog::callsOf(const std::string& method) const
{
    std::lock_guard lock(mutex_);
    std::vector<FrameCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [&](const FrameCall& call) { return call.method == method; });
    return found;
}

// The caller must hold mutex_. It is not recursive, so locking it here would deadlock the waits
// that call this.
std::size_t CallLog::countOf(const std::string& method) const
{
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                   [&](const FrameCall& call) { return call.method == method; }));
}

bool CallLog::waitFor(const std::string& method, std::size_t count, std::chrono::milliseconds deadline) const
{
    std::unique_lock lock(mutex_);
    // The condition is tested before blocking, so calls recorded earlier count too.
    return changed_.wait_for(lock, deadline, [&] { return countOf(method) >= count; });
}

bool CallLog::serveUntil(const std::string& method, std::size_t count, std::chrono::milliseconds deadline) const
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (countOf(method) >= count)
                return true;
        }
        // Rounded down to whole milliseconds, so a remainder below 1 ms ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The event stays set until a wait takes it, so a call recorded between the check above
        // and this wait is not missed.
        win32::Waitable* waits[] = {&recorded_};
        DWORD index = 0;
        CoWaitForMultipleHandles(0, static_cast<DWORD>(left.count()), 1, waits, &index);
    }
}

void CallLog::clear()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace fdtframe
