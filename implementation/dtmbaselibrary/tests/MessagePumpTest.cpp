#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"
#include "platform/win32/Win32Error.h"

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

} // namespace
