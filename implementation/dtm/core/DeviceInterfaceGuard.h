#pragma once
// What the bodies of the device interfaces share: the guard that turns a failure into E_FAIL with a
// level-1 log entry, and the check of the caller's right to change the DTM's data or the bus.
#include "implementation/dtm/core/DeviceInterfaceTexts.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "platform/com/HResults.h"

class CDTMBase;

// The location of a body's log entries.
#define DEVICE_BODY_SITE(method) DTM_CALL_SITE_IN(method, ::deviceinterface::SourceFile)

namespace deviceinterface {

// Runs the work (which answers an HRESULT) in the guard of the DTM's COM methods: the work's answer,
// or E_FAIL with a level-1 entry under the DTM's tag when it raised.
template <class Work>
HRESULT RunBody(const _bstr_t& tag, const CallSite& site, Work&& work)
{
    HRESULT result = E_FAIL;
    if (!GuardLogging(tag, site, [&] { result = work(); }))
        return E_FAIL;
    return result;
}

// As the DTM's controls allow an edit: true while the DTM holds a data-set lock (the lock a control
// takes when it registers for editing) and the user is above observer level. A refusal is logged
// under the body's location.
bool MayChange(CDTMBase& dtm, const CallSite& site);

} // namespace deviceinterface
