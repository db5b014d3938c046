/*
 * Keeps the event's state in set_, which set() raises before waking waits and reset() lowers.
 */
#include "platform/win32/Event.h"

namespace win32 {

Event::Event(Reset reset, bool initiallySet) : autoReset_(reset == Reset::Auto), set_(initiallySet) {}

void Event::set()
{
    StateChange change;
    set_ = true;
    change.wake(*this);
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(sharedLock());
    set_ = false;
}

bool Event::isSet() const
{
    std::lock_guard<std::mutex> lock(sharedLock());
    return set_;
}

// Takes no lock itself, unlike isSet(). After one success an auto-reset event is clear, so the
// next call returns false.
bool Event::acquireLocked()
{
    if (!set_)
        return false;
    if (autoReset_)
        set_ = false;
    return true;
}

} // namespace win32
