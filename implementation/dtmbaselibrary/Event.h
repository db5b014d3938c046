#pragma once
// A Win32-style event owned by its creator. Named events are not supported: every event of the
// framework is private to its owner, so the name is accepted and ignored.
#include "platform/win32/Event.h"

namespace Threading {

class CEvent {
public:
    CEvent(bool manualReset, bool initialState, const char16_t* name = nullptr);
    virtual ~CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // A wait of zero time: true when set; like any satisfied wait it clears an auto-reset event.
    bool IsSignaled();
    bool Set();
    bool Reset();

    // For waits on several objects at once.
    win32::Waitable* GetHandle() { return &event_; }

private:
    win32::Event event_;
};

} // namespace Threading
