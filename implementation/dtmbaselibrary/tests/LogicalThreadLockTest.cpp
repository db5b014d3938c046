/*
 * Checks a lock whose ownership follows a chain of calls across apartments instead of a single
 * thread. In the first test, the test thread holds the lock and sends a message to B, whose window
 * procedure sends one back to A, while C is queued for the same lock; the window procedures reach
 * the shared state through one global pointer. The other tests cover nesting on one thread and the
 * hand-over to queued waiters. The waiting count tells a test that a thread is really queued
 * before the next step starts.
 */
#include "implementation/dtmbaselibrary/LogicalThreadLock.h"
#include "implementation/dtmbaselibrary/ScopedLock.h"
#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_CALL = WM_APP + 1;

// GetMessageW gives 0 for WM_QUIT and -1 for an error, so the test for > 0 ends the loop on both.
void runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Spins without a time limit, so a thread that never queues hangs the test here.
void waitUntilQueued(Threading::CLogicalThreadLock& lock, int count)
{
    while (lock.GetWaitingCount() < count)
        std::this_thread::yield();
}

struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string entry)
    {
        std::lock_guard guard(mutex);
        entries.push_back(std::move(entry));
    }
};

// The shared state of the call-chain scenario: apartments A and B each with a window; A's object is
// guarded by the lock.
struct Chain {
    Threading::CLogicalThreadLock lock;
    Journal journal;
    HWND windowA = nullptr;
    HWND windowB = nullptr;
    HWND windowC = nullptr;
    std::atomic<bool> cAcquired{false};
};
// Window procedures are plain functions and cannot capture, so they find the state here. It is set
// before the first window exists and cleared after B has ended.
Chain* chain = nullptr;

// A's object: takes the lock; reached again from B inside the first call.
LRESULT procedureOfA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CALL)
        return DefWindowProcW(window, message, wParam, lParam);
    Threading::CScopedLock guard(&chain->lock);
    chain->journal.add("A inner");
    return 7;
}

// B calls back into A's object while A still holds the lock for the same chain.
LRESULT procedureOfB(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The added 1 shows that the result passed through both procedures: 7 from A becomes 8.
    if (message == WM_CALL)
        return SendMessageW(chain->windowA, WM_CALL, 0, 0) + 1;
    // WM_CLOSE makes the default procedure destroy the window; the quit message posted here then
    // ends B's message loop.
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// C's window is served only while C waits inside Lock: C does nothing else meanwhile.
LRESULT procedureOfC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CALL) {
        chain->journal.add(chain->cAcquired ? "C served after acquiring" : "C served while waiting");
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(LogicalThreadLock, ChainThroughAnotherApartmentPassesWhileAnotherChainWaits)
{
    com::ApartmentScope apartment;
    Chain state;
    chain = &state;
    state.windowA = CreateMessageWindow(&procedureOfA, 0);

    std::promise<HWND> windowOfB;
    std::thread b([&] {
        com::ApartmentScope apartmentB;
        windowOfB.set_value(CreateMessageWindow(&procedureOfB, 0));
        runMessageLoop();
    });
    // Blocks until B has made its window on its own thread, which is the thread that must serve
    // it.
    state.windowB = windowOfB.get_future().get();

    state.lock.Lock();
    state.journal.add("A outer");

    std::promise<HWND> windowOfC;
    std::thread c([&] {
        com::ApartmentScope apartmentC;
        HWND window = CreateMessageWindow(&procedureOfC, 0);
        windowOfC.set_value(window);
        state.lock.Lock();
        state.cAcquired = true;
        state.journal.add("C acquired");
        state.lock.Unlock();
        DestroyWindow(window);
    });
    state.windowC = windowOfC.get_future().get();
    // C must be queued before the chain runs; otherwise the nested call would not prove that it
    // passes a waiter.
    waitUntilQueued(state.lock, 1);

    // While this thread waits in SendMessageW it serves B's call back, so procedureOfA takes the
    // lock a second time on top of the outer Lock.
    EXPECT_EQ(SendMessageW(state.windowB, WM_CALL, 0, 0), 8) << "A -> B -> A passed the lock";
    EXPECT_EQ(SendMessageW(state.windowC, WM_CALL, 0, 0), 1) << "the waiting apartment serves calls";
    EXPECT_FALSE(state.cAcquired);
    state.journal.add("A releases");
    state.lock.Unlock();
    // After the join nobody adds to the journal any more, so it can be read without its mutex.
    c.join();

    EXPECT_EQ(state.journal.entries,
              (std::vector<std::string>{"A outer", "A inner", "C served while waiting", "A releases", "C acquired"}));
    EXPECT_EQ(state.lock.GetWaitingCount(), 0);

    // A window can be destroyed only by its own thread, so B is asked with a posted message.
    PostMessageW(state.windowB, WM_CLOSE, 0, 0);
    b.join();
    DestroyWindow(state.windowA);
    chain = nullptr;
}

TEST(LogicalThreadLock, SameChainNestsWithoutWaitingAndEndsFree)
{
    Threading::CLogicalThreadLock lock;
    lock.Lock();
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    lock.Unlock();
    lock.Unlock();

    // Free again: another chain takes it at once.
    std::thread other([&] {
        // If one of the three unlocks had not counted, this call would block and the join below
        // would hang.
        lock.Lock();
        lock.Unlock();
    });
    other.join();
    EXPECT_EQ(lock.GetWaitingCount(), 0);
}

TEST(LogicalThreadLock, EachLastUnlockHandsTheLockToExactlyOneWaiter)
{
    Threading::CLogicalThreadLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> finished{0};
    std::promise<void> releaseFirst;
    std::shared_future<void> released = releaseFirst.get_future().share();

    lock.Lock();
    auto waiter = [&] {
        lock.Lock();
        const int now = ++inside;
        int seen = maxInside;
        // A failed exchange loads the current maximum into seen, so the loop ends once the maximum
        // is at least now.
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
        }
        --inside;
        lock.Unlock();
        ++finished;
    };
    std::thread first(waiter);
    std::thread second(waiter);
    waitUntilQueued(lock, 2);

    // A newcomer arriving while others are queued waits for its own turn as well.
    std::thread third(waiter);
    waitUntilQueued(lock, 3);
    EXPECT_EQ(finished, 0);

    // One Unlock is enough for three waiters, because each of them unlocks in turn and so lets the
    // next one in.
    lock.Unlock();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(maxInside, 1) << "never two chains inside";
    EXPECT_EQ(lock.GetWaitingCount(), 0);
}

} // namespace
