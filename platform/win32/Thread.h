#pragma once
// A thread that is always joined: the destructor waits for the body to return, so a Thread never
// outlives what it works on. Its `finished` event lets other threads wait for it together with
// other objects (as a thread handle is waited for).
#include "platform/win32/Event.h"

#include <functional>
#include <memory>
#include <thread>

namespace win32 {

class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body) { start(std::move(body)); }
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a body is already running or has not been joined yet.
    bool start(std::function<void()> body);
    // WAIT_OBJECT_0 when the body has returned, else WAIT_TIMEOUT; does not join.
    std::uint32_t wait(std::uint32_t timeoutMs, Clock& clock = Clock::system()) { return waitForOne(*finished_, timeoutMs, clock); }
    void join();
    bool isRunning() const { return thread_.joinable() && !finished_->isSet(); }
    Event& finished() { return *finished_; }
    std::thread::id id() const { return thread_.get_id(); }

private:
    std::thread thread_;
    // Shared with the running body, which sets it after returning: a body that ends by destroying
    // its own Thread must not touch the Thread afterwards.
    std::shared_ptr<Event> finished_ = std::make_shared<Event>(Event::Reset::Manual);
};

} // namespace win32
