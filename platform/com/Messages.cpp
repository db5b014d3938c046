/*
 * Implements windows, message queues and timers per thread, without any visible window. A registry
 * maps handles to windows, and each window points to the queue of the thread that created it.
 * Posted messages wait there until that thread peeks; sent messages run on the owner's thread
 * while the sender blocks, still serving messages sent to itself. Timers are entries with a due
 * time, turned into messages only when the queue is looked at. Anything put into a queue signals
 * its input event, which wakes the waiting owner, and a thread's end removes its windows and
 * releases its waiting senders.
 */
#include "platform/com/MessageQueue.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace com::detail {

namespace {

// Shared ownership lets a caller go on using a window it has found after the registry lock is
// dropped, even if the window is destroyed meanwhile. userData is atomic because it is read and
// exchanged outside that lock; the weak queue pointer does not keep an ended thread's queue alive.
struct Window {
    HWND handle;
    WNDPROC procedure;
    std::atomic<LONG_PTR> userData;
    std::weak_ptr<ThreadQueue> queue;
    std::thread::id owner;
    bool destroyed = false; // guarded by the registry lock
};

class WindowRegistry {
public:
    std::shared_ptr<Window> find(HWND handle)
    {
        std::lock_guard guard(lock_);
        const auto it = windows_.find(key(handle));
        return it == windows_.end() || it->second->destroyed ? nullptr : it->second;
    }
    HWND add(WNDPROC procedure, LONG_PTR userData, const std::shared_ptr<ThreadQueue>& queue)
    {
        std::lock_guard guard(lock_);
        // Handles are numbers, never addresses: a stale handle can only miss, never reach freed memory.
        next_ += 4;
        auto window = std::make_shared<Window>();
        window->handle = reinterpret_cast<HWND>(next_);
        window->procedure = procedure;
        window->userData = userData;
        window->queue = queue;
        window->owner = std::this_thread::get_id();
        windows_[next_] = window;
        return window->handle;
    }
    // True only for the call that really removes the window, which is how DestroyWindow notices
    // that a handler has already destroyed it.
    bool markDestroyed(HWND handle)
    {
        std::lock_guard guard(lock_);
        const auto it = windows_.find(key(handle));
        if (it == windows_.end() || it->second->destroyed)
            return false;
        it->second->destroyed = true;
        windows_.erase(it);
        return true;
    }
    // Removes the windows without calling their procedures, so no WM_DESTROY arrives when a thread
    // simply ends.
    void forgetThread(std::thread::id owner)
    {
        std::lock_guard guard(lock_);
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (it->second->owner == owner) {
                it->second->destroyed = true;
                it = windows_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    static std::uintptr_t key(HWND handle) { return reinterpret_cast<std::uintptr_t>(handle); }

    std::mutex lock_;
    // Raised by 4 before use: the first handle is 0x10004, the next 0x10008. A null handle is
    // therefore never found.
    std::uintptr_t next_ = 0x10000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows_;
};

// Never destroyed: a thread that ends after main has returned (one that was detached, or one a
// static object still owns) forgets its windows in a registry that is still there.
WindowRegistry& windows()
{
    // A union does not destroy its member by itself, and the empty destructor leaves it so; the
    // registry is built on first use and then stays.
    union Storage {
        Storage() : registry() {}
        ~Storage() {}
        WindowRegistry registry;
    };
    static Storage storage;
    return storage.registry;
}

// Null selects the system clock. The pointer is shared by all threads and not owned, so a chosen
// clock must outlive its use.
std::atomic<win32::Clock*> timerClock{nullptr};

win32::Clock& timerClockNow()
{
    win32::Clock* chosen = timerClock.load();
    return chosen != nullptr ? *chosen : win32::Clock::system();
}

DWORD messageTime()
{
    return timerClockNow().tickCount();
}

// The queue and logical thread of one thread; when the thread ends, its windows go and every
// sender still waiting for it is released.
struct ThreadState {
    std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
    std::optional<GUID> logicalThread;

    ~ThreadState()
    {
        // The windows go first, so new senders no longer find them. One that already holds the
        // queue either adds its message before closed is set, and is released below, or sees
        // closed and gives up; none is left waiting. A released sender gets the initial result 0,
        // which callInApartment reports as RPC_E_DISCONNECTED.
        windows().forgetThread(std::this_thread::get_id());
        std::deque<std::shared_ptr<SentMessage>> abandoned;
        {
            std::lock_guard guard(queue->lock);
            queue->closed = true;
            abandoned.swap(queue->sent);
            queue->posted.clear();
            queue->timers.clear();
        }
        for (auto& message : abandoned)
            message->done.set();
    }
};

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

// Runs the procedure only on the owner's thread. A message whose window was destroyed while it was
// queued ends here with 0.
LRESULT callWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = windows().find(handle);
    if (!window || window->owner != std::this_thread::get_id())
        return 0;
    return window->procedure(handle, message, wParam, lParam);
}

// First and last both 0 mean no filter, as in the Windows calls; otherwise both bounds are
// included.
bool inRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

} // namespace

ThreadQueue& currentQueue()
{
    return *threadState().queue;
}

GUID currentLogicalThread()
{
    auto& state = threadState();
    if (!state.logicalThread) {
        GUID id;
        CoCreateGuid(&id);
        state.logicalThread = id;
    }
    return *state.logicalThread;
}

bool handleSentMessages()
{
    ThreadQueue& queue = currentQueue();
    bool any = false;
    for (;;) {
        // Taken one at a time with the lock released before the call, since the procedure may
        // post, send or come back into this function. A nested call then carries on with the next
        // message instead of running this one twice.
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard guard(queue.lock);
            if (queue.sent.empty())
                return any;
            message = std::move(queue.sent.front());
            queue.sent.pop_front();
        }
        any = true;
        // The receiver works for the sender's causality chain while it handles the message.
        auto& state = threadState();
        // Saved per message and not per thread: if a handler is itself waiting and serves another
        // sender, the inner call restores the outer sender's id, not this thread's original one.
        const GUID own = currentLogicalThread();
        state.logicalThread = message->logicalThread;
        try {
            message->result = callWindow(message->window, message->message, message->wParam, message->lParam);
        } catch (...) {
            // The sender must be woken before the exception travels on, or it would wait forever;
            // it receives the initial result 0.
            state.logicalThread = own;
            message->done.set();
            throw;
        }
        state.logicalThread = own;
        message->done.set();
    }
}

void ThreadQueue::signalInput()
{
    input.set();
    // Copied under the lock and called outside it, so the callback may use the queue or replace
    // the notification; the copy keeps the function alive while it runs.
    std::shared_ptr<const std::function<void()>> notify;
    {
        std::lock_guard guard(lock);
        notify = inputNotification;
    }
    if (notify && *notify)
        (*notify)();
}

} // namespace com::detail

namespace com {

std::optional<std::chrono::milliseconds> timeToNextTimer()
{
    using namespace com::detail;
    ThreadQueue& queue = currentQueue();
    std::lock_guard guard(queue.lock);
    if (queue.timers.empty())
        return std::nullopt;
    auto due = queue.timers.front().due;
    for (const auto& timer : queue.timers)
        due = std::min(due, timer.due);
    const auto now = timerClockNow().now();
    if (due <= now)
        return std::chrono::milliseconds(0);
    // Rounded up: 2.3 ms become 3. Rounding down would wake the waiter before the timer is due, to
    // find nothing and wait again for 0 ms.
    return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

} // namespace com

using namespace com::detail;

namespace com {

void setTimerClock(win32::Clock* chosen)
{
    timerClock.store(chosen);
}

void setInputNotification(std::function<void()> notify)
{
    ThreadQueue& queue = currentQueue();
    std::lock_guard guard(queue.lock);
    queue.inputNotification = notify ? std::make_shared<const std::function<void()>>(std::move(notify)) : nullptr;
}

bool dispatchPendingMessages()
{
    bool any = handleSentMessages();
    MSG message;
    // Looks without removing first, so that a WM_QUIT stays in place for the caller's own message
    // loop. Other messages are removed by the second call and dispatched.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT)
            break;
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        any = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return any;
}

bool hasPendingInput()
{
    ThreadQueue& queue = currentQueue();
    std::lock_guard guard(queue.lock);
    if (!queue.posted.empty() || !queue.sent.empty() || queue.quitPosted)
        return true;
    const auto now = timerClockNow().now();
    // Only reports due timers; their next due time is set when PeekMessageW removes the message.
    return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) { return t.due <= now; });
}

} // namespace com

HWND CreateMessageWindow(WNDPROC procedure, LONG_PTR userData)
{
    if (procedure == nullptr)
        return nullptr;
    return windows().add(procedure, userData, threadState().queue);
}

BOOL DestroyWindow(HWND handle)
{
    const auto window = windows().find(handle);
    if (!window || window->owner != std::this_thread::get_id())
        return FALSE;
    // The procedure is called while the handle is still registered, so its handlers can still
    // reach the window's user data.
    window->procedure(handle, WM_DESTROY, 0, 0);
    window->procedure(handle, WM_NCDESTROY, 0, 0);
    if (!windows().markDestroyed(handle))
        return TRUE; // destroyed again from inside its own handlers
    ThreadQueue& queue = currentQueue();
    std::lock_guard guard(queue.lock);
    // Without this the timers would go on producing messages for a dead handle. Messages already
    // posted stay queued, and dispatching them does nothing.
    std::erase_if(queue.timers, [&](const Timer& t) { return t.window == handle; });
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    return windows().find(handle) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    const auto window = windows().find(handle);
    return window && index == GWLP_USERDATA ? window->userData.load() : 0;
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    const auto window = windows().find(handle);
    return window && index == GWLP_USERDATA ? window->userData.exchange(value) : 0;
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(handle);
    return 0;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue;
    // A null handle posts to the calling thread itself. DispatchMessageW ignores such a message,
    // so the thread's loop has to look at it.
    if (handle == nullptr) {
        queue = threadState().queue;
    } else {
        const auto window = windows().find(handle);
        if (!window)
            return FALSE;
        queue = window->queue.lock();
        if (!queue)
            return FALSE;
    }
    {
        std::lock_guard guard(queue->lock);
        // The owner may have ended after the window was found; the check shares the lock with the
        // push, so nothing lands in a closed queue.
        if (queue->closed)
            return FALSE;
        queue->posted.push_back({handle, message, wParam, lParam, messageTime()});
    }
    queue->signalInput();
    return TRUE;
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = windows().find(handle);
    if (!window)
        return 0;
    // On the owner's own thread the procedure is called directly; queueing the message would leave
    // the thread waiting for itself.
    if (window->owner == std::this_thread::get_id())
        return window->procedure(handle, message, wParam, lParam);
    const auto target = window->queue.lock();
    if (!target)
        return 0;
    // Shared by sender and receiver, so the message and its event stay valid for whichever side
    // finishes last.
    auto sent = std::make_shared<SentMessage>();
    sent->window = handle;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->logicalThread = currentLogicalThread();
    {
        std::lock_guard guard(target->lock);
        if (target->closed)
            return 0;
        target->sent.push_back(sent);
    }
    target->signalInput();
    // While waiting, handle what other threads send to this one: a receiver that sends back to
    // this thread is served instead of deadlocking.
    ThreadQueue& own = currentQueue();
    for (;;) {
        // Waking for input may use up the auto-reset event for a posted message, which stays
        // queued. GetMessageW does not miss it, since it searches the queue before each wait.
        if (win32::waitForAny({&sent->done, &own.input}, win32::INFINITE) == win32::WAIT_OBJECT_0)
            return sent->result;
        handleSentMessages();
    }
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& queue = currentQueue();
    {
        std::lock_guard guard(queue.lock);
        // Kept as a flag and not as a queued message, so posted messages that match the caller's
        // filter are handed out before WM_QUIT.
        queue.quitPosted = true;
        queue.quitCode = exitCode;
    }
    queue.signalInput();
}

BOOL PeekMessageW(MSG* out, HWND filter, UINT first, UINT last, UINT removeFlags)
{
    if (out == nullptr)
        return FALSE;
    // Must come before the lock is taken, as it locks the same queue and runs window procedures.
    // The order is thus sent messages, posted ones, quit, then timers.
    handleSentMessages();
    ThreadQueue& queue = currentQueue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    std::lock_guard guard(queue.lock);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if ((filter == nullptr || it->window == filter) && inRange(it->message, first, last)) {
            *out = {it->window, it->message, it->wParam, it->lParam, it->time};
            if (remove)
                queue.posted.erase(it);
            return TRUE;
        }
    }
    if (queue.quitPosted && filter == nullptr && inRange(WM_QUIT, first, last)) {
        *out = {nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, messageTime()};
        if (remove)
            queue.quitPosted = false;
        return TRUE;
    }
    if (!inRange(WM_TIMER, first, last))
        return FALSE;
    const auto now = timerClockNow().now();
    for (auto& timer : queue.timers) {
        if (timer.due <= now && (filter == nullptr || timer.window == filter)) {
            *out = {timer.window, WM_TIMER, timer.id, 0, messageTime()};
            // Counted from now and not from the old due time, so missed periods merge into one
            // message: with a period of 100 ms, due at 100 and seen at 350, the next is due at
            // 450. Without removal the timer stays due and is reported again.
            if (remove)
                timer.due = now + timer.period;
            return TRUE;
        }
    }
    return FALSE;
}

// Answers -1 for a null message and 0 for WM_QUIT, so a loop that tests only for nonzero would
// treat the error as a message.
BOOL GetMessageW(MSG* out, HWND filter, UINT first, UINT last)
{
    if (out == nullptr)
        return -1;
    ThreadQueue& queue = currentQueue();
    for (;;) {
        if (PeekMessageW(out, filter, first, last, PM_REMOVE))
            return out->message == WM_QUIT ? FALSE : TRUE;
        const auto untilTimer = com::timeToNextTimer();
        // Input arriving between the peek and this wait leaves the event set, so the wait returns
        // at once. With no timers it sleeps until input comes.
        queue.input.wait(untilTimer ? static_cast<std::uint32_t>(untilTimer->count()) : win32::INFINITE);
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr)
        return 0;
    return callWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT periodMs, void* timerProcedure)
{
    const auto window = windows().find(handle);
    if (!window || timerProcedure != nullptr)
        return 0;
    // 0 is the failure answer, so it cannot be an id. Such a timer becomes id 1 and replaces a
    // timer 1 the window already has.
    if (id == 0)
        id = 1;
    const auto queue = window->queue.lock();
    if (!queue)
        return 0;
    // At least 1 ms: with a period of 0 the timer would be due again the moment its message was
    // removed.
    const auto period = std::chrono::milliseconds(std::max<UINT>(periodMs, 1));
    const auto due = timerClockNow().now() + period;
    {
        std::lock_guard guard(queue->lock);
        if (queue->closed)
            return 0;
        // Setting a timer again with the same window and id restarts it with the new period
        // instead of adding a second one.
        auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                               [&](const Timer& t) { return t.window == handle && t.id == id; });
        if (it != queue->timers.end())
            *it = {handle, id, period, due};
        else
            queue->timers.push_back({handle, id, period, due});
    }
    // The owner recomputes how long it may sleep.
    queue->signalInput();
    return id;
}

BOOL KillTimer(HWND handle, UINT_PTR id)
{
    const auto window = windows().find(handle);
    if (!window)
        return FALSE;
    const auto queue = window->queue.lock();
    if (!queue)
        return FALSE;
    std::lock_guard guard(queue->lock);
    // The owner is not woken: at worst it wakes at the old due time, finds nothing and works out
    // its wait anew.
    return std::erase_if(queue->timers, [&](const Timer& t) { return t.window == handle && t.id == id; }) > 0 ? TRUE
                                                                                                          : FALSE;
}
