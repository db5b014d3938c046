#pragma once
// Every call the frame stand-in received: which interface and method, its arguments as UTF-8
// texts, and the thread it ran on. Tests wait for calls with a bounded deadline: waitFor on a
// thread that does not serve the frame's apartment, serveUntil on the frame's own thread, which
// handles the calls sent to it meanwhile.
#include "platform/com/Guid.h"
#include "platform/win32/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fdtframe {

struct FrameCall {
    std::string method; // "IDtmEvents::OnProgress"
    std::vector<std::string> arguments;
    std::thread::id thread;
    // The logical thread it ran under: the caller's, also for a call that came through a proxy.
    GUID logicalThread{};
};

class CallLog {
public:
    void record(std::string method, std::vector<std::string> arguments);
    std::vector<FrameCall> calls() const;
    // The calls of one method ("IFdtContainer::LockDataSet"), in order.
    std::vector<FrameCall> callsOf(const std::string& method) const;
    // Waits until `method` was called at least `count` times; false after the deadline.
    bool waitFor(const std::string& method, std::size_t count = 1,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    // On the frame's apartment thread: dispatches its messages until `method` was called `count`
    // times; false after the deadline.
    bool serveUntil(const std::string& method, std::size_t count = 1,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    void clear();

private:
    std::size_t countOf(const std::string& method) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<FrameCall> calls_;
    // Set on each record, for serveUntil's waits.
    mutable win32::Event recorded_{win32::Event::Reset::Auto};
};

} // namespace fdtframe
