#pragma once
// The message queue of a thread: posted messages run later on the thread in the order they were
// posted; a message sent from another thread runs on the receiving thread while the sender waits
// (and the sender keeps handling messages sent to it, so two threads may send to each other);
// hidden message windows with a window procedure; timers. Every thread gets its queue on first use.
#include "platform/com/WinTypes.h"

#include <chrono>
#include <functional>
#include <optional>

struct HWND__;
using HWND = HWND__*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSELAST = 0x020D;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr int GWLP_USERDATA = -21;

// A hidden window owned by the calling thread; its procedure runs only on that thread.
HWND CreateMessageWindow(WNDPROC procedure, LONG_PTR userData);
// On the owning thread only: sends WM_DESTROY and WM_NCDESTROY, then the handle is gone.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// WM_CLOSE destroys the window; every other message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// FALSE when the window is gone (its thread ended or it was destroyed). A null window posts a
// thread message to the calling thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure on the window's thread and returns its result; 0 when the window is
// gone or its thread ends before it handled the message.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Blocks until a message arrives; FALSE for WM_QUIT. Messages sent from other threads are handled
// inside the call. filter: a window of this thread, or null for all; first/last: a message range
// (0, 0 for all).
BOOL GetMessageW(MSG* message, HWND filter, UINT first, UINT last);
BOOL PeekMessageW(MSG* message, HWND filter, UINT first, UINT last, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);

// Timers of a window: WM_TIMER with wParam = id, generated when the queue holds no other message
// and the period has passed on the timer clock (com::setTimerClock). Same id again: restarted.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, void* timerProcedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace win32 {
class Clock;
}

namespace com {
// The clock timers read; null restores the system clock. For tests in simulated time.
void setTimerClock(win32::Clock* clock);
// True when the calling thread's queue holds a message or a due timer.
bool hasPendingInput();
// For a thread whose loop is another one (the Qt event loop of the GUI thread): `notify` runs on the
// thread that posts or sends to this thread's queue (or sets one of its timers), so it must only
// schedule work, e.g. a queued call that runs dispatchPendingMessages on this thread. Empty clears it.
void setInputNotification(std::function<void()> notify);
// Handles sent messages and dispatches the posted ones and due timers, without waiting. WM_QUIT is
// left in the queue. True when anything ran.
bool dispatchPendingMessages();
// The time until the calling thread's next timer is due (0 when one is due), or nullopt without timers.
std::optional<std::chrono::milliseconds> timeToNextTimer();
} // namespace com
