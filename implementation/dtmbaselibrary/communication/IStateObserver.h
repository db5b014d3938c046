#pragma once
// An observer of the DTM's state changes. The state tracker neither owns nor counts it; it calls
// OnStateChanged on the thread that changed the state, outside every lock of the state machine.
#include "platform/com/BstrT.h"

class IStateObserver {
public:
    virtual ~IStateObserver() = default;
    // `extra` is what the changer of the state passed (an error text, often empty).
    virtual void OnStateChanged(long oldState, long newState, const _bstr_t& extra) = 0;
};
