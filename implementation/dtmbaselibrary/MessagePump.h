#pragma once
// Waits that keep the calling thread's window messages flowing (so the hidden message window of the
// apartment and calls into it are served) but never deliver keyboard or mouse input meanwhile.
#include "platform/win32/Clock.h"
#include "platform/win32/Waitable.h"

#include <cstdint>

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

} // namespace Threading
