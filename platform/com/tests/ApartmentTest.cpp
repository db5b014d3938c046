/*
 * Checks how a thread enters and leaves an apartment, and how waits treat events, posted messages
 * and timers. The dispatching tests let a window procedure on the waiting thread set the event
 * being waited for, so the wait can succeed only if it dispatches. The procedures find that event
 * through a shared pointer, which each such test sets before creating its window and clears at the
 * end.
 */
#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"
#include "platform/win32/Event.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace {

// Runs on a fresh thread, because the apartment belongs to the thread and the test needs one that
// has not entered any.
TEST(Apartment, InitialisationCountsAndRefusesAChangeOfKind)
{
    std::thread([] {
        EXPECT_EQ(com::currentApartment(), com::ApartmentKind::None);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        // The refused call does not count: two successful entries are balanced by exactly two
        // CoUninitialize calls below.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        EXPECT_EQ(com::currentApartment(), com::ApartmentKind::SingleThreaded);
        CoUninitialize();
        EXPECT_EQ(com::currentApartment(), com::ApartmentKind::None);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "a new kind after the last uninitialise";
        CoUninitialize();
    }).join();
}

// A window procedure is a plain function and cannot capture the test's local event, so it reaches
// it through this pointer.
win32::Event* eventToSet = nullptr;

LRESULT setEventProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        eventToSet->set();
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Apartment, WaitOnASingleThreadedApartmentKeepsDispatching)
{
    com::ApartmentScope apartment;
    win32::Event done(win32::Event::Reset::Auto);
    eventToSet = &done;
    HWND window = CreateMessageWindow(&setEventProcedure, 0);

    // The event is set only by the window's procedure, which runs on this thread: the wait must
    // dispatch the message the worker posts, or it would never end.
    std::thread worker([window] { PostMessageW(window, WM_APP, 0, 0); });
    win32::Waitable* handles[] = {&done};
    // A value the wait cannot return for one handle, so the check below shows that index was
    // really written.
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, win32::INFINITE, 1, handles, &index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(done.isSet()) << "the auto-reset event was consumed by the wait";
    worker.join();

    // The event was consumed above, so a wait with no timeout finds nothing signalled and reports
    // the call as pending.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, handles, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 0, 1, handles, &index), E_INVALIDARG);
    DestroyWindow(window);
    eventToSet = nullptr;
}

LRESULT setEventOnTimerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        eventToSet->set();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Apartment, WaitOnASingleThreadedApartmentRunsTimersFallingDue)
{
    com::ApartmentScope apartment;
    testsupport::FakeClock clock;
    // Timers now follow the fake clock. It is a local object, so the default has to be restored
    // before the test ends.
    com::setTimerClock(&clock);
    win32::Event fired(win32::Event::Reset::Manual);
    eventToSet = &fired;
    HWND window = CreateMessageWindow(&setEventOnTimerProcedure, 0);
    ASSERT_EQ(SetTimer(window, 1, 50, nullptr), 1u);

    // Nothing is posted: only the timer, due once the clock moves during the wait, can end it.
    std::thread mover([&clock] {
        // This pause is real time, meant to let the main thread enter its wait before the clock
        // moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 60 ms passes the timer's 50 ms period, so it falls due.
        clock.advance(std::chrono::milliseconds(60));
    });
    win32::Waitable* handles[] = {&fired};
    DWORD index = 99;
    // The finite timeout turns a timer that is never run into a failed check instead of a hang.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 20000, 1, handles, &index), S_OK);
    EXPECT_EQ(index, 0u);
    mover.join();
    KillTimer(window, 1);
    DestroyWindow(window);
    com::setTimerClock(nullptr);
    eventToSet = nullptr;
}

TEST(Apartment, WaitForAnyTakesOnlyTheEventItReturns)
{
    win32::Event manual(win32::Event::Reset::Manual), automatic(win32::Event::Reset::Auto), other(win32::Event::Reset::Auto);
    automatic.set();
    other.set();
    win32::Waitable* handles[] = {&manual, &automatic, &other};
    DWORD index = 99;
    // Indexes 1 and 2 are both signalled and 0 is not, so 1 is returned.
    ASSERT_EQ(CoWaitForMultipleHandles(0, 0, 3, handles, &index), S_OK);
    EXPECT_EQ(index, 1u) << "the lowest signalled index";
    EXPECT_FALSE(automatic.isSet());
    EXPECT_TRUE(other.isSet()) << "an event the wait did not return keeps its signal";
    manual.set();
    // Now 0 and 2 are signalled; the manual event wins by position, and automatic was used up by
    // the first wait.
    ASSERT_EQ(CoWaitForMultipleHandles(0, 0, 3, handles, &index), S_OK);
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(manual.isSet()) << "manual reset stays signalled";
}

TEST(Apartment, MessageWaitReportsQueuedInput)
{
    win32::Event never(win32::Event::Reset::Manual);
    win32::Waitable* handles[] = {&never};
    // With an empty queue and an unsignalled event, a zero timeout returns at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_ALLINPUT), win32::WAIT_TIMEOUT);
    // Without a window the message goes to this thread's own queue.
    PostMessageW(nullptr, WM_APP, 0, 0);
    // Input is reported as the index after the last handle, which is 1 for a single handle.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, win32::INFINITE, QS_ALLINPUT), win32::WAIT_OBJECT_0 + 1);
    MSG message;
    // Removing the message also leaves the thread's queue empty for tests that run after this one.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the message stays for the caller";
    EXPECT_EQ(message.message, WM_APP);
    EXPECT_EQ(message.hwnd, nullptr);
}

} // namespace
