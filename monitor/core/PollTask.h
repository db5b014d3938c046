#pragma once
// A polling step written as straight code that waits (for an answer, a pause, a connection) by
// co_await: PollTask<T> is a lazily started coroutine that hands its value to the coroutine awaiting
// it. What a wait does (suspend until a polling loop resumes it, or block in place) is decided by the
// PollContext it waits through.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace monitor {

// The memory of a polling coroutine's frame. A polling loop frees the frames of the stations whose
// answers came in and makes new ones for the stations whose pauses ended, dozens at a time, which
// the general allocator serves slowly: frames are kept on lists of the freeing thread by size, and
// taken from there first.
void* AllocatePollFrame(std::size_t bytes);
void FreePollFrame(void* frame, std::size_t bytes) noexcept;

template <typename T>
class PollTask {
public:
    struct promise_type {
        T value{};
        std::coroutine_handle<> continuation;

        static void* operator new(std::size_t bytes) { return AllocatePollFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept { FreePollFrame(frame, bytes); }

        PollTask get_return_object() { return PollTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Goes on with the awaiting coroutine, or gives control back to whoever resumed the top one.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept
            {
                const std::coroutine_handle<> next = done.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_value(T result) { value = std::move(result); }
        // A polling step has no exception to report to anyone: like an exception leaving a thread.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    PollTask() = default;
    PollTask(PollTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    PollTask& operator=(PollTask&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    PollTask(const PollTask&) = delete;
    PollTask& operator=(const PollTask&) = delete;
    ~PollTask() { reset(); }

    // Awaiting a task runs it until it returns, then goes on with its value.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() { return std::move(handle_.promise().value); }

    // For the owner of a top-level task.
    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return handle_ && handle_.done(); }
    void resume() { handle_.resume(); }
    T& value() { return handle_.promise().value; }
    void reset()
    {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }

private:
    explicit PollTask(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Runs a task whose waits all block in place (a blocking PollContext) to its end; its value.
template <typename T>
T RunToEnd(PollTask<T> task)
{
    task.resume();
    // Every wait of a blocking context returns at once, so the task cannot be suspended here.
    if (!task.done())
        std::terminate();
    return std::move(task.value());
}

} // namespace monitor
