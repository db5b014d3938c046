#include "platform/com/Apartment.h"

#include "platform/com/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct ApartmentState {
    int initCount = 0;
    com::ApartmentKind kind = com::ApartmentKind::None;
};

ApartmentState& apartment()
{
    thread_local ApartmentState state;
    return state;
}

// Milliseconds left of a time-out that started at `start` (INFINITE stays INFINITE).
DWORD remaining(DWORD timeoutMs, std::chrono::steady_clock::time_point start)
{
    if (timeoutMs == win32::INFINITE)
        return win32::INFINITE;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return elapsed.count() >= timeoutMs ? 0 : timeoutMs - static_cast<DWORD>(elapsed.count());
}

// Handles sent messages, then dispatches posted ones. False once WM_QUIT was met: it is put back
// for the thread's own message loop, and the wait stops listening to the queue.
bool pumpMessages()
{
    com::detail::handleSentMessages();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

} // namespace

namespace com {
ApartmentKind currentApartment()
{
    return apartment().kind;
}
} // namespace com

HRESULT CoInitializeEx(void*, DWORD coInit)
{
    auto& state = apartment();
    const auto wanted = (coInit & COINIT_APARTMENTTHREADED) != 0 ? com::ApartmentKind::SingleThreaded
                                                                  : com::ApartmentKind::MultiThreaded;
    if (state.initCount > 0) {
        if (state.kind != wanted)
            return RPC_E_CHANGED_MODE;
        ++state.initCount;
        return S_FALSE;
    }
    state.kind = wanted;
    state.initCount = 1;
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    auto& state = apartment();
    if (state.initCount == 0)
        return;
    if (--state.initCount > 0)
        return;
    const bool singleThreaded = state.kind == com::ApartmentKind::SingleThreaded;
    state.kind = com::ApartmentKind::None;
    if (singleThreaded)
        com::detail::closeApartment();
}

extern "C" HRESULT CoGetCurrentLogicalThreadId(GUID* id)
{
    if (id == nullptr)
        return E_INVALIDARG;
    *id = com::detail::currentLogicalThread();
    return S_OK;
}

HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeoutMs, ULONG count, win32::Waitable* const* handles, DWORD* index)
{
    if (index == nullptr || handles == nullptr || count == 0 || (flags & COWAIT_WAITALL) != 0)
        return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i)
        if (handles[i] == nullptr)
            return E_INVALIDARG;
    const auto start = std::chrono::steady_clock::now();
    const bool pumps = com::currentApartment() == com::ApartmentKind::SingleThreaded;
    std::vector<win32::Waitable*> waits(handles, handles + count);
    if (pumps)
        waits.push_back(&com::detail::currentQueue().input);
    bool listening = pumps;
    // Messages already waiting run before the first wait, as new ones do during it.
    if (pumps && com::hasPendingInput())
        listening = pumpMessages();
    for (;;) {
        const std::size_t watched = listening ? waits.size() : count;
        DWORD timeout = remaining(timeoutMs, start);
        // A timer falling due is input too, though nothing signals the queue for it.
        bool timerFirst = false;
        if (const auto next = com::timeToNextTimer(); listening && next && static_cast<std::uint64_t>(next->count()) < timeout) {
            timeout = std::max<DWORD>(static_cast<DWORD>(next->count()), 1);
            timerFirst = true;
        }
        const DWORD result = win32::waitForAny(std::span(waits.data(), watched), timeout);
        if (result == win32::WAIT_TIMEOUT && !timerFirst)
            return RPC_S_CALLPENDING;
        if (result == win32::WAIT_FAILED)
            return E_INVALIDARG;
        if (result - win32::WAIT_OBJECT_0 < count) {
            *index = result - win32::WAIT_OBJECT_0;
            return S_OK;
        }
        listening = pumpMessages();
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, win32::Waitable* const* handles, BOOL waitAll, DWORD timeoutMs, DWORD)
{
    if (waitAll || (count > 0 && handles == nullptr))
        return win32::WAIT_FAILED;
    const auto start = std::chrono::steady_clock::now();
    std::vector<win32::Waitable*> waits(handles, handles + count);
    waits.push_back(&com::detail::currentQueue().input);
    for (;;) {
        // Input already waiting counts, so a caller never sleeps over a message it has not fetched.
        if (com::hasPendingInput()) {
            for (DWORD i = 0; i < count; ++i)
                if (win32::waitForOne(*waits[i], 0) == win32::WAIT_OBJECT_0)
                    return win32::WAIT_OBJECT_0 + i;
            return win32::WAIT_OBJECT_0 + count;
        }
        DWORD timeout = remaining(timeoutMs, start);
        // Wake when the next timer falls due, so its WM_TIMER counts as input.
        if (const auto next = com::timeToNextTimer(); next && static_cast<std::uint64_t>(next->count()) < timeout)
            timeout = std::max<DWORD>(static_cast<DWORD>(next->count()), 1);
        const DWORD result = win32::waitForAny(std::span(waits.data(), waits.size()), timeout);
        if (result != win32::WAIT_TIMEOUT)
            return result;
        if (remaining(timeoutMs, start) == 0)
            return win32::WAIT_TIMEOUT;
    }
}
