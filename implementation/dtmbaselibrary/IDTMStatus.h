#pragma once
// The DTM base's status as the framework's documents, channel, jobs and filters see it. The holders
// keep a pointer to it and never own the DTM base.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;
    // Changes the DTM state through the state machine (nothing happens when it is the current one).
    virtual void SetState(LONG newState, bool force, LONG extra) = 0;
    virtual LONG GetState() = 0;
    // 0 default, 1 validModified, 2 invalidModified, 3 allDataLoaded.
    virtual LONG GetDataSetState() = 0;
    // Raises 525 when the state machine refuses the condition in the current state.
    virtual void VerifyCondition(LONG conditionId) = 0;
    virtual _bstr_t GetTag() = 0;
    virtual _bstr_t GetSystemTag() = 0;
    // True while the DTM runs with the FDT 1.2.1 version extender.
    virtual bool IsFdt121() = 0;
    virtual bool GetIsModifiedInDevice() = 0;
};
