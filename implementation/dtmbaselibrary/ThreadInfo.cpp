#include "implementation/dtmbaselibrary/ThreadInfo.h"

#include "implementation/dtmbaselibrary/MessagePump.h"

#include "platform/win32/Thread.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

namespace Threading {

namespace detail {

class ThreadObject {
public:
    explicit ThreadObject(std::uint32_t id) : id(id) {}
    const std::uint32_t id;
    std::atomic<std::uint32_t> exitCode{0};
    win32::Thread thread;
};

namespace {

std::uint32_t nextThreadId()
{
    static std::atomic<std::uint32_t> counter{0};
    std::uint32_t id;
    do {
        id = ++counter;
    } while (id == 0);
    return id;
}

thread_local std::uint32_t currentThreadId = 0;

// Owns every started thread until it has ended and no record refers to it any more; then it is
// joined. Whatever still runs when the library goes is joined in the destructor.
class ThreadRegistry {
public:
    ~ThreadRegistry()
    {
        std::vector<ThreadHandle> all;
        {
            std::lock_guard guard(lock_);
            all.swap(threads_);
        }
        for (auto& thread : all)
            thread->thread.join();
    }

    void add(ThreadHandle thread)
    {
        std::vector<ThreadHandle> done;
        {
            std::lock_guard guard(lock_);
            collectLocked(done);
            threads_.push_back(std::move(thread));
        }
        // Joined outside the lock: they have ended, so this does not block.
        for (auto& finished : done)
            finished->thread.join();
    }

    void reap()
    {
        std::vector<ThreadHandle> done;
        {
            std::lock_guard guard(lock_);
            collectLocked(done);
        }
        for (auto& finished : done)
            finished->thread.join();
    }

    std::size_t size()
    {
        std::lock_guard guard(lock_);
        return threads_.size();
    }

private:
    // Only the registry can hand out a new reference, and it does so under its lock, so a use count
    // of 1 read here is final.
    void collectLocked(std::vector<ThreadHandle>& done)
    {
        auto running = [](const ThreadHandle& thread) {
            return thread.use_count() != 1 || !thread->thread.finished().isSet();
        };
        // The ended records are moved out, not copied: a copy would raise their use count and keep
        // them registered (and scanned on every start) for good.
        const auto ended = std::stable_partition(threads_.begin(), threads_.end(), running);
        std::move(ended, threads_.end(), std::back_inserter(done));
        threads_.erase(ended, threads_.end());
    }

    std::mutex lock_;
    std::vector<ThreadHandle> threads_;
};

ThreadRegistry& registry()
{
    static ThreadRegistry instance;
    return instance;
}

} // namespace

ThreadInfo StartThread(std::function<std::uint32_t()> body)
{
    if (!body)
        return {};
    auto thread = std::make_shared<ThreadObject>(nextThreadId());
    ThreadObject* raw = thread.get();
    ThreadRegistry& threads = registry();
    try {
        if (!thread->thread.start([raw, body = std::move(body)] {
                currentThreadId = raw->id;
                raw->exitCode = body();
            }))
            return {};
    } catch (const std::system_error&) {
        return {};
    }
    ThreadInfo info(thread, thread->id);
    threads.add(std::move(thread));
    return info;
}

std::size_t RegisteredThreads()
{
    return registry().size();
}

std::uint32_t CurrentThreadId()
{
    if (currentThreadId == 0)
        currentThreadId = nextThreadId();
    return currentThreadId;
}

} // namespace detail

void ThreadInfo::Close()
{
    if (!IsValid())
        return;
    handle.reset();
    id = 0;
    detail::registry().reap();
}

win32::Waitable* ThreadInfo::GetWaitHandle() const
{
    return handle ? &handle->thread.finished() : nullptr;
}

std::uint32_t ThreadInfo::Wait(std::uint32_t timeoutMs) const
{
    return handle ? WaitForOtherThread({&handle->thread.finished()}, timeoutMs) : win32::WAIT_FAILED;
}

std::uint32_t ThreadInfo::GetExitCode() const
{
    return handle ? handle->exitCode.load() : 0;
}

} // namespace Threading
