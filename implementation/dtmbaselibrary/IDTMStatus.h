#pragma once
// The DTM's state as its device part, its documents and its channel see it: read the state, move it
// through the state machine, and ask which FDT version the frame application speaks. The holders
// keep a pointer to it and never own the DTM base.
#include "platform/com/BstrT.h"

// The state ids the device part uses.
enum DtmStateId : long {
    DTM_STATE_GOING_OFFLINE = 6,
    DTM_STATE_ONLINE = 7,
    DTM_STATE_GOING_ONLINE = 8,
    DTM_STATE_COMMUNICATION_SET = 10,
};

class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;
    virtual long GetState() = 0;
    // Does nothing when the state is already `state`. A transition the state machine refuses raises
    // CBaseException 518 unless `forced`; the state observers are told of every change.
    virtual void SetState(long state, bool forced, const _bstr_t& extra) = 0;
    // True while the DTM runs with the FDT 1.2.1 version extender; a status without a version
    // extender speaks FDT 1.2.
    virtual bool IsFdt121() { return false; }
    // Returns when the state machine allows the FDT entry point `conditionId` (0..57) in the current
    // state; otherwise raises CBaseException 525 whose description is the condition's name,
    // " [State:", the state's name and "]". Changes nothing.
    virtual void VerifyCondition(long conditionId) = 0;
    // The DTM's tag: the component text of the log entries of the channel, the jobs and the tag
    // filters, and the tag of their CommunicationError answers. Empty for a status that has none.
    virtual _bstr_t GetTag() { return _bstr_t(); }
    // The DTM's system tag in the frame's topology; empty for a status that has none.
    virtual _bstr_t GetSystemTag() { return _bstr_t(); }
    // The FDT data-set state number (0 default, 1 validModified, 2 invalidModified, 3 allDataLoaded).
    virtual long GetDataSetState() { return 0; }
    virtual bool GetIsModifiedInDevice() { return false; }
};
