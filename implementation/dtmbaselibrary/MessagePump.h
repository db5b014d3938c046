#pragma once
// Waits that keep the calling thread's window messages flowing (so the hidden message window of the
// apartment and calls into it are served) but never deliver keyboard or mouse input meanwhile.
#include "platform/win32/Clock.h"
#include "platform/win32/Waitable.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace Threading {

// Dispatches every queued message of the calling thread; keyboard (0x100..0x109) and mouse
// (0x200..0x20D) messages are removed and dropped.
void PumpMessagesWithoutInput();

// WAIT_OBJECT_0 + i for the object that was signalled, WAIT_TIMEOUT when the time-out (ms on
// `clock`, INFINITE for none) ran out first; messages are dispatched between the waits. Only waits
// for any one object (waitAll must be false, else WAIT_FAILED).
std::uint32_t WaitForHandlesWithMessagePump(std::uint32_t count, win32::Waitable* const* handles, bool waitAll,
                                            std::uint32_t timeoutMs, win32::Clock& clock = win32::Clock::system());

// True when the handle was signalled within the time-out.
bool WaitWithMessagePump(win32::Waitable* handle, std::uint32_t timeoutMs, win32::Clock& clock = win32::Clock::system());

// The one wait for another thread (its end, an event it sets), with the results of win32::waitForAny.
// A thread of a single-threaded apartment (the frame's, a control's, a worker's) serves its
// apartment meanwhile, as WaitForHandlesWithMessagePump does: the thread waited for may first call
// into this apartment (a notification to the frame, an update of a control), and that call only runs
// here. Any other thread waits plainly, since no call is ever sent to it. A time-out of 0 only looks.
std::uint32_t WaitForOtherThread(std::span<win32::Waitable* const> handles, std::uint32_t timeoutMs,
                                 win32::Clock& clock = win32::Clock::system());
std::uint32_t WaitForOtherThread(std::initializer_list<win32::Waitable*> handles, std::uint32_t timeoutMs,
                                 win32::Clock& clock = win32::Clock::system());

// For a loop that polls another thread's state: on a single-threaded apartment thread, dispatches the
// messages queued for it (PumpMessagesWithoutInput); elsewhere nothing.
void ServeApartment();

} // namespace Threading
