/*
 * Checks window messages between threads: posting, sending, timers and delivery to a foreign loop.
 * A window belongs to the thread that creates it, and its procedure notes what arrives and where;
 * a Recorder or the shared CrossSend carries that back to the test. Windows and WM_QUIT messages
 * live in the thread's own state, so the tests clear them away before the next one runs on the
 * same thread.
 */
#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_RECORD = WM_APP + 0x64;

// messages receives whatever the window gets, while values and threads grow together for WM_RECORD
// alone. The lock covers the writes; the tests read once the window's messages have been handled.
struct Recorder {
    std::mutex lock;
    std::vector<WPARAM> values;
    std::vector<std::thread::id> threads;
    std::vector<UINT> messages;
};

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer given to CreateMessageWindow comes back as the window's user data. With 0 there,
    // the procedure works without recording.
    auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (recorder != nullptr) {
        std::lock_guard guard(recorder->lock);
        recorder->messages.push_back(message);
        if (message == WM_RECORD) {
            recorder->values.push_back(wParam);
            recorder->threads.push_back(std::this_thread::get_id());
        }
    }
    // Ends the loop of the window's thread, because GetMessageW returns 0 for WM_QUIT.
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return message == WM_RECORD ? 1 : DefWindowProcW(window, message, wParam, lParam);
}

void runMessageLoop()
{
    MSG message;
    // The comparison with 0 also ends the loop on the -1 that reports an error, which a plain
    // truth test would take for a message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST(Messages, PostedFromWorkersRunOnTheWindowThreadInOrder)
{
    com::ApartmentScope apartment;
    Recorder recorder;
    HWND window = CreateMessageWindow(&recordingProcedure, reinterpret_cast<LONG_PTR>(&recorder));
    ASSERT_NE(window, nullptr);

    std::thread worker([window] {
        for (WPARAM i = 0; i < 200; ++i)
            ASSERT_TRUE(PostMessageW(window, WM_RECORD, i, 0));
        // Posted last, so the 200 values are handled before the default procedure destroys the
        // window; WM_DESTROY then posts the WM_QUIT that ends the loop below.
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    runMessageLoop();
    worker.join();

    ASSERT_EQ(recorder.values.size(), 200u);
    for (WPARAM i = 0; i < 200; ++i)
        EXPECT_EQ(recorder.values[i], i);
    for (auto id : recorder.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(recorder.messages.back(), WM_NCDESTROY) << "WM_CLOSE destroyed the window";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageW(window, WM_RECORD, 0, 0)) << "a post to a destroyed window fails";
}

// Thread B's window sends back to thread A's window while A is still waiting in its own send.
struct CrossSend {
    HWND windowA = nullptr;
    GUID seenOnB{};
    GUID seenOnA{};
    std::thread::id threadOfA{};
    std::thread::id ranOnAThread{};
};
// Gives both procedures access to the test's state; set before B's thread starts and cleared after
// it has been joined.
CrossSend* crossSend = nullptr;

LRESULT procedureOfB(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RECORD) {
        CoGetCurrentLogicalThreadId(&crossSend->seenOnB);
        // Blocks B until A answers, and A is itself blocked in its send to B, so this returns only
        // because a waiting sender serves sends that come in.
        return SendMessageW(crossSend->windowA, WM_RECORD, wParam + 1, 0) + 1;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT procedureOfA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RECORD) {
        CoGetCurrentLogicalThreadId(&crossSend->seenOnA);
        crossSend->ranOnAThread = std::this_thread::get_id();
        return static_cast<LRESULT>(wParam * 10);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Messages, SendRunsUnderTheSendersLogicalThreadAndServesSendsBack)
{
    com::ApartmentScope apartment;
    CrossSend state;
    crossSend = &state;
    state.windowA = CreateMessageWindow(&procedureOfA, 0);
    state.threadOfA = std::this_thread::get_id();

    // Hands the window over from B's thread. ownIdOfB is written before set_value, so it can be
    // read safely once get has returned.
    std::promise<HWND> windowOfB;
    GUID ownIdOfB{};
    std::thread b([&] {
        com::ApartmentScope apartmentB;
        CoGetCurrentLogicalThreadId(&ownIdOfB);
        windowOfB.set_value(CreateMessageWindow(&procedureOfB, 0));
        runMessageLoop();
    });
    const HWND windowB = windowOfB.get_future().get();

    GUID ownIdOfA{};
    CoGetCurrentLogicalThreadId(&ownIdOfA);
    EXPECT_EQ(SendMessageW(windowB, WM_RECORD, 4, 0), 51) << "A -> B -> A: (4 + 1) * 10 + 1";
    EXPECT_EQ(state.seenOnB, ownIdOfA);
    EXPECT_EQ(state.seenOnA, ownIdOfA);
    EXPECT_EQ(state.ranOnAThread, state.threadOfA);
    EXPECT_NE(ownIdOfB, ownIdOfA);

    // Posted, not sent: B's loop closes the window and then ends through WM_QUIT, which lets the
    // join return.
    PostMessageW(windowB, WM_CLOSE, 0, 0);
    b.join();
    EXPECT_EQ(SendMessageW(windowB, WM_RECORD, 0, 0), 0) << "the window left with its thread";
    DestroyWindow(state.windowA);
    crossSend = nullptr;
}

TEST(Messages, SendToAThreadThatEndsWithoutHandlingReturns)
{
    std::promise<HWND> created;
    std::promise<void> sendQueued;
    std::thread owner([&] {
        created.set_value(CreateMessageWindow(&recordingProcedure, 0));
        sendQueued.get_future().wait();
        // The thread ends without fetching the message that waits for it.
    });
    const HWND window = created.get_future().get();
    // This thread is blocked in SendMessageW, so another one has to let the owner go. The 20 ms
    // give the send time to be queued first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sendQueued.set_value();
    });
    EXPECT_EQ(SendMessageW(window, WM_RECORD, 1, 0), 0);
    releaser.join();
    owner.join();
}

TEST(Messages, TimersFireOnTheTimerClock)
{
    testsupport::FakeClock clock;
    // Timers now follow the fake clock, so no real time has to pass. The clock is a local object
    // and is unset at the end, before it goes away.
    com::setTimerClock(&clock);
    Recorder recorder;
    HWND window = CreateMessageWindow(&recordingProcedure, reinterpret_cast<LONG_PTR>(&recorder));
    ASSERT_EQ(SetTimer(window, 7, 100, nullptr), 7u);

    MSG message;
    // 99 ms is one short of the 100 ms period, so nothing is due until the next step.
    clock.advance(std::chrono::milliseconds(99));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the next period starts now";

    // Posted messages come before a due timer.
    clock.advance(std::chrono::milliseconds(100));
    PostMessageW(window, WM_RECORD, 1, 0);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_RECORD);
    // The second period has elapsed but its WM_TIMER was not fetched; after KillTimer it no longer
    // appears.
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
    // Also takes WM_QUIT off the queue, where it would end a later message loop on this thread.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT) << "posted by the window's WM_DESTROY";
    com::setTimerClock(nullptr);
}

} // namespace

namespace {

TEST(Messages, AnotherLoopIsToldOfInputAndDispatchesItWithoutWaiting)
{
    std::atomic<int> notified{0};
    // The function refers to a local counter, so it is removed again before the test ends.
    com::setInputNotification([&] { ++notified; });
    Recorder recorder;
    HWND window = CreateMessageWindow(&recordingProcedure, reinterpret_cast<LONG_PTR>(&recorder));
    std::thread([window] {
        PostMessageW(window, WM_RECORD, 1, 0);
        PostMessageW(window, WM_RECORD, 2, 0);
    }).join();
    // Both posts are over because the worker was joined at once, yet nothing has been dispatched
    // so far.
    EXPECT_EQ(notified.load(), 2) << "the notification runs on the posting thread, once per message";
    // True when messages were dispatched, false when there was nothing to do, as the second call
    // shows.
    EXPECT_TRUE(com::dispatchPendingMessages());
    EXPECT_EQ(recorder.values, (std::vector<WPARAM>{1, 2}));
    EXPECT_FALSE(com::dispatchPendingMessages());

    com::setInputNotification({});
    PostQuitMessage(3);
    EXPECT_FALSE(com::dispatchPendingMessages()) << "WM_QUIT stays for the thread's own loop";
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    // Still 2, since the notification was removed before WM_QUIT was posted.
    EXPECT_EQ(notified.load(), 2);
    DestroyWindow(window);
    // Destroying the window makes its procedure post another WM_QUIT; the filter takes out just
    // that message so that it does not reach a later test.
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

} // namespace
