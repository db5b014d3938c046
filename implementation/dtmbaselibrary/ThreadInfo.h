#pragma once
// The record of a thread the framework started: its handle and id. The handle is what other threads
// wait on (the thread's end); closing it gives the record up, not the thread. Every thread is joined
// by the framework once it has ended and nobody holds its handle any more, and at the latest when
// the library is unloaded, so no thread outlives the code it runs.
#include "platform/win32/Waitable.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Threading {

namespace detail {
class ThreadObject;
}
using ThreadHandle = std::shared_ptr<detail::ThreadObject>;

class ThreadInfo {
public:
    ThreadInfo() = default;
    ThreadInfo(ThreadHandle handle, std::uint32_t id) : handle(std::move(handle)), id(id) {}
    virtual ~ThreadInfo() = default;
    ThreadInfo(const ThreadInfo&) = default;
    ThreadInfo& operator=(const ThreadInfo&) = default;

    bool IsValid() const { return handle != nullptr; }
    void Close();

    // Set when the thread has ended; null for an invalid record.
    win32::Waitable* GetWaitHandle() const;
    // WAIT_OBJECT_0 when the thread has ended, WAIT_TIMEOUT, WAIT_FAILED without a thread. A
    // single-threaded apartment serves the calls sent to it meanwhile (WaitForOtherThread): the
    // thread may be calling into it on its way to the end.
    std::uint32_t Wait(std::uint32_t timeoutMs) const;
    // The thread's exit code once it has ended.
    std::uint32_t GetExitCode() const;

    ThreadHandle handle;
    std::uint32_t id = 0;
};

namespace detail {
// Starts a thread that runs `body` and keeps its result as exit code. An invalid record when the
// thread cannot be started.
ThreadInfo StartThread(std::function<std::uint32_t()> body);
// The framework's id of the calling thread: a thread started by StartThread gets its record's id,
// every other thread a number of its own; never 0.
std::uint32_t CurrentThreadId();
// The threads started and not yet given back: still running, or ended with a record that refers
// to them. Ended ones are given back (joined) at the next start or close.
std::size_t RegisteredThreads();
} // namespace detail

} // namespace Threading
