#pragma once
// Runs a call object on a short-lived thread of its own (a single-threaded apartment), so that a
// COM call that must not run on the caller's thread leaves it at once.
#include "implementation/dtmbaselibrary/DecoupledFunctionObject.h"

class CInvokeDecoupler {
public:
    virtual ~CInvokeDecoupler() = default;

    // True when the thread runs; it owns the object from then on, runs it under the logging guard
    // and deletes it. False for a null object or when no thread can be started (the object is
    // then still the caller's). Does not wait.
    bool Invoke(IDecoupledFunctionObject* object);
};
