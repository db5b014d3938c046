#pragma once
// The threads that run the polling of many head stations. A station's polling is a coroutine
// (PollTask) that waits through its PollContext; a polling loop thread resumes it when its socket is
// ready, its time-out has passed, its pause is over or a stop was asked for. A loop sleeps in short
// ticks while answers are awaited and reads every answer that came in during a tick with one poll(),
// so a plant of a thousand stations costs a few wake-ups per tick instead of two thread wake-ups per
// exchange.
//
// Pauses count on the clock the context was made with: a loop sleeps on that clock and counts the
// time it asked for (or the real time that passed, when that was more). There is one loop for each
// clock (the system clock's serves every station of the program; a test's clock gets its own); a
// loop is started with its first station and ends when its last one has gone.
//
// A blocking context (one without a loop) waits in place: poll() with a waker, sleeps on its clock.
#include "monitor/core/PollTask.h"
#include "platform/win32/Clock.h"

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace net {
class Waker;
}

namespace monitor {

class PollingLoop;

class PollContext {
public:
    // A context whose waits block in place, ended early by the waker (may be null).
    PollContext(win32::Clock& clock, const net::Waker* waker);
    // A context for Start: its waits suspend the coroutine until its loop resumes it.
    explicit PollContext(win32::Clock& clock);
    ~PollContext();
    PollContext(const PollContext&) = delete;
    PollContext& operator=(const PollContext&) = delete;

    // Runs the task on a loop of the context's clock; it starts at once. Once per context.
    void Start(PollTask<int> task);
    // Asks the task to stop: its current and later waits end at once (socket waits with -1).
    void RequestStop();
    bool StopRequested() const { return stop_.load(); }
    // True once the task has ended and the loop has let go of the context and the task.
    bool Ended() const { return ended_.load(); }
    // Waits without bound until Ended.
    void WaitEnded() const;

    win32::Clock& Clock() const { return clock_; }

    // Waits until fd has one of events (poll() flags) or timeoutMs (real time; below zero: none) has
    // passed: the revents, 0 after the time-out, -1 on a stop (or the waker), -2 on a poll error.
    struct SocketWait {
        PollContext& context;
        int fd;
        short events;
        int timeoutMs;
        int result = 0;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> awaiting);
        int await_resume() const { return result; }
    };
    SocketWait WaitSocket(int fd, short events, int timeoutMs) { return {*this, fd, events, timeoutMs}; }

    // Sleeps milliseconds on the context's clock; ends early on a stop. On a loop the pause counts
    // from the event the coroutine went on after (the end of its last pause, or its answer, less a
    // few milliseconds the request went late), not from when the loop got round to it.
    struct Pause {
        PollContext& context;
        int milliseconds;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> awaiting);
        void await_resume() const {}
    };
    Pause Sleep(int milliseconds) { return {*this, milliseconds}; }

    // Runs work that may block for long (a name lookup) on a thread of its own while the loop goes
    // on; it is not cut short by a stop. A blocking context runs it in place.
    struct OffLoop {
        PollContext& context;
        std::function<void()> work;
        bool await_ready();
        bool await_suspend(std::coroutine_handle<> awaiting);
        void await_resume();
    };
    OffLoop RunOffLoop(std::function<void()> work) { return {*this, std::move(work)}; }

private:
    friend class PollingLoop;
    enum class Waiting { Nothing, Socket, Pause, OffLoop };

    win32::Clock& clock_;
    const net::Waker* waker_ = nullptr;
    bool blocking_;
    std::shared_ptr<PollingLoop> loop_;
    PollTask<int> task_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};

    // The current wait, touched only by the loop's thread.
    Waiting waiting_ = Waiting::Nothing;
    std::coroutine_handle<> resumeAt_;
    std::uint64_t waitNumber_ = 0;
    int fd_ = -1;
    short events_ = 0;
    bool hasDeadline_ = false;
    std::chrono::steady_clock::time_point deadline_;
    int* result_ = nullptr;
    std::int64_t waitSinceUs_ = 0; // loop time the socket wait began
    std::int64_t lateUs_ = 0;      // how late the last pause ended (bounded), until the next pause
    std::thread offLoopThread_;
    std::atomic<bool> offLoopDone_{false};
};

} // namespace monitor
