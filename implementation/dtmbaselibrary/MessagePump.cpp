#include "implementation/dtmbaselibrary/MessagePump.h"

#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>

namespace Threading {

namespace {

constexpr std::uint32_t OtherClockLookMs = 5;

bool isSingleThreadedApartment()
{
    return com::currentApartment() == com::ApartmentKind::SingleThreaded;
}

bool isInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// False once WM_QUIT was met: it is put back for the thread's own loop.
bool pumpWithoutInput()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (isInput(message.message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

} // namespace

void PumpMessagesWithoutInput()
{
    pumpWithoutInput();
}

std::uint32_t WaitForHandlesWithMessagePump(std::uint32_t count, win32::Waitable* const* handles, bool waitAll,
                                            std::uint32_t timeoutMs, win32::Clock& clock)
{
    if (waitAll || count == 0 || handles == nullptr)
        return win32::WAIT_FAILED;
    const unsigned int start = clock.tickCount();
    // After a WM_QUIT the queue stays non-empty until the thread's loop takes it, so the wait then
    // listens to the objects alone.
    bool listening = true;
    for (;;) {
        std::uint32_t wait = win32::INFINITE;
        if (timeoutMs != win32::INFINITE) {
            const unsigned int elapsed = clock.tickCount() - start;
            wait = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
            // A clock other than the system's (a test's) moves on its own: look at it often.
            if (&clock != &win32::Clock::system())
                wait = std::min(wait, OtherClockLookMs);
        }
        const DWORD result = listening ? MsgWaitForMultipleObjects(count, handles, FALSE, wait, QS_ALLINPUT)
                                       : win32::waitForAny(std::span(handles, count), wait);
        if (listening && result == win32::WAIT_OBJECT_0 + count) {
            listening = pumpWithoutInput();
            continue;
        }
        // The time-out counts on `clock`, which may run slower than the system's.
        if (result == win32::WAIT_TIMEOUT && wait != 0)
            continue;
        return result;
    }
}

bool WaitWithMessagePump(win32::Waitable* handle, std::uint32_t timeoutMs, win32::Clock& clock)
{
    if (handle == nullptr)
        return false;
    win32::Waitable* handles[] = {handle};
    return WaitForHandlesWithMessagePump(1, handles, false, timeoutMs, clock) == win32::WAIT_OBJECT_0;
}

std::uint32_t WaitForOtherThread(std::span<win32::Waitable* const> handles, std::uint32_t timeoutMs, win32::Clock& clock)
{
    if (timeoutMs == 0 || !isSingleThreadedApartment())
        return win32::waitForAny(handles, timeoutMs, clock);
    return WaitForHandlesWithMessagePump(static_cast<std::uint32_t>(handles.size()), handles.data(), false, timeoutMs,
                                         clock);
}

std::uint32_t WaitForOtherThread(std::initializer_list<win32::Waitable*> handles, std::uint32_t timeoutMs,
                                 win32::Clock& clock)
{
    return WaitForOtherThread(std::span<win32::Waitable* const>(handles.begin(), handles.size()), timeoutMs, clock);
}

void ServeApartment()
{
    if (isSingleThreadedApartment())
        pumpWithoutInput();
}

} // namespace Threading
