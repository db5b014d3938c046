#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"
#include "platform/win32/Win32Error.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_WORK = WM_APP + 7;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_LBUTTONDOWN = 0x0201;

std::vector<UINT>* delivered = nullptr;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WORK || message == WM_KEYDOWN || message == WM_LBUTTONDOWN)
        delivered->push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessagePump, WaitsDeliverQueuedWorkButDropKeyboardAndMouseInput)
{
    com::ApartmentScope apartment;
    std::vector<UINT> seen;
    delivered = &seen;
    HWND window = CreateMessageWindow(&recordingProcedure, 0);
    Threading::CEvent event(true, false);

    for (UINT message : {WM_KEYDOWN, WM_WORK, WM_LBUTTONDOWN, WM_WORK})
        PostMessageW(window, message, 0, 0);
    EXPECT_FALSE(Threading::WaitWithMessagePump(event.GetHandle(), 0)) << "not signalled within no time";
    EXPECT_EQ(seen, (std::vector<UINT>{WM_WORK, WM_WORK}));
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE)) << "the input was removed";

    // A message posted from another thread during an unbounded wait is delivered, then the
    // signal ends the wait.
    std::thread worker([&] {
        PostMessageW(window, WM_KEYDOWN, 0, 0);
        PostMessageW(window, WM_WORK, 0, 0);
        SendMessageW(window, WM_NULL, 0, 0); // returns once the waiting thread has pumped
        event.Set();
    });
    win32::Waitable* handles[] = {event.GetHandle()};
    EXPECT_EQ(Threading::WaitForHandlesWithMessagePump(1, handles, false, win32::INFINITE), win32::WAIT_OBJECT_0);
    worker.join();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_WORK, WM_WORK, WM_WORK}));

    DestroyWindow(window);
    delivered = nullptr;
}

// The thread waited for calls into the waiting thread's apartment before it ends or signals (a
// notification sent to the frame): the wait serves that call, or both would wait for ever. Each wait
// is bounded here, so a wait that served nothing fails the test instead of hanging it.
TEST(MessagePump, AnApartmentWaitingForAnotherThreadServesTheCallThatThreadSendsFirst)
{
    struct Case {
        const char* name;
        std::function<std::uint32_t(Threading::ThreadInfo&, Threading::CEvent&)> wait;
    };
    const Case cases[] = {
        {"join", [](Threading::ThreadInfo& thread, Threading::CEvent&) { return thread.Wait(10000); }},
        {"event",
         [](Threading::ThreadInfo&, Threading::CEvent& event) {
             return Threading::WaitForOtherThread({event.GetHandle()}, 10000);
         }},
    };
    com::ApartmentScope apartment;
    std::vector<UINT> seen;
    delivered = &seen;
    HWND window = CreateMessageWindow(&recordingProcedure, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Threading::CEvent signalled(true, false);
        Threading::ThreadInfo thread = Threading::detail::StartThread([&] {
            SendMessageW(window, WM_WORK, 0, 0);
            signalled.Set();
            return 0u;
        });
        ASSERT_TRUE(thread.IsValid());
        EXPECT_EQ(c.wait(thread, signalled), win32::WAIT_OBJECT_0);
        EXPECT_EQ(seen, std::vector<UINT>{WM_WORK});
        // A wait that timed out leaves the call for this pump, so the thread can end.
        Threading::WaitWithMessagePump(thread.GetWaitHandle(), 10000);
        thread.Close();
    }
    DestroyWindow(window);
    delivered = nullptr;
}

// Nothing is sent to a thread outside a single-threaded apartment, so it waits plainly: its queue is
// left for its own loop.
TEST(MessagePump, AThreadOutsideAnApartmentWaitsWithoutDispatching)
{
    std::vector<UINT> seen;
    delivered = &seen;
    HWND window = CreateMessageWindow(&recordingProcedure, 0);
    Threading::CEvent event(true, false);
    PostMessageW(window, WM_WORK, 0, 0);
    std::thread worker([&] { event.Set(); });
    EXPECT_EQ(Threading::WaitForOtherThread({event.GetHandle()}, 10000), win32::WAIT_OBJECT_0);
    worker.join();
    EXPECT_TRUE(seen.empty());
    Threading::PumpMessagesWithoutInput();
    EXPECT_EQ(seen, std::vector<UINT>{WM_WORK});
    DestroyWindow(window);
    delivered = nullptr;
}

} // namespace
