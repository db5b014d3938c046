#pragma once
// Internals shared by the message functions and the apartment waits: each thread's queue and the
// logical thread id of the causality chain the thread is working for.
#include "platform/com/Guid.h"
#include "platform/com/Messages.h"
#include "platform/win32/Event.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace com::detail {

struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    GUID logicalThread; // the sender's; the receiver works under it while it handles the message
    win32::Event done{win32::Event::Reset::Manual, false};
    LRESULT result = 0;
};

struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
};

class ThreadQueue {
public:
    std::mutex lock;
    std::deque<PostedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    bool closed = false; // the thread has ended: nothing is accepted any more
    // Set whenever something is put into the queue; waits include it to wake for input.
    win32::Event input{win32::Event::Reset::Auto, false};
    // Called (on the putting thread, outside the lock) after something was put into the queue.
    std::shared_ptr<const std::function<void()>> inputNotification;

    // Sets `input` and runs the notification; call without holding `lock`.
    void signalInput();
};

// The calling thread's queue (created on first use).
ThreadQueue& currentQueue();
// Handles every message that other threads have sent to the calling thread; true when any ran.
bool handleSentMessages();
// The calling thread's current logical thread id (a new one on first use).
GUID currentLogicalThread();

} // namespace com::detail

namespace com::detail {
// Ends the calling thread's apartment for marshalling: its objects held for other apartments are
// released here, and calls still coming for them answer RPC_E_DISCONNECTED.
void closeApartment();
} // namespace com::detail
