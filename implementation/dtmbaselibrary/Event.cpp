/*
 * Forwards to the owned platform event; Set and Reset return true whenever the platform call
 * returns.
 */
#include "implementation/dtmbaselibrary/Event.h"

#include "platform/win32/Win32Error.h"

namespace Threading {

CEvent::CEvent(bool manualReset, bool initialState, const char16_t*)
    : event_(manualReset ? win32::Event::Reset::Manual : win32::Event::Reset::Auto, initialState)
{
}

bool CEvent::IsSignaled()
{
    // Zero time-out: an unset event gives false at once.
    return event_.wait(0) == win32::WAIT_OBJECT_0;
}

bool CEvent::Set()
{
    event_.set();
    return true;
}

bool CEvent::Reset()
{
    event_.reset();
    return true;
}

} // namespace Threading
