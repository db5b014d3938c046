#pragma once
// The DTM's status as every part of the DTM sees it: its FDT state, data-set state, the flags the
// user-interface controls show, the texts it keeps, and the checks of every FDT call against the
// state machine, incoming (condition ids 0..57) and outgoing (frame callback ids 0..29). The DTM
// base implements it; the channel, the jobs, the documents and the device keep a pointer to it and
// never own the DTM base.
//
// The defaults serve holders and test fakes that need only part of it; the DTM base overrides all.
//
// The state ids (DtmState) and condition ids (DtmCondition) are those of the state machine's tables.
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "platform/com/BstrT.h"

// The modes of SetIsCommunicating(int).
enum CommunicatingMode : int {
    COMMUNICATING_OFF = 1,
    COMMUNICATING_ON = 2,
    // An activity pulse: shown to the controls at most once per 100 ms.
    COMMUNICATING_PULSE = 3,
};

class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;
    // Does nothing when the state is already `state`. A transition the state machine refuses raises
    // CBaseException 518 unless `forced`; the state observers are told of every change.
    virtual void SetState(long state, bool forced, const _bstr_t& extra) = 0;
    // The FDT data-set state number (0 default, 1 validModified, 2 invalidModified, 3 allDataLoaded).
    virtual void SetDataSetState(long /*state*/) {}
    // One of CommunicatingMode.
    virtual void SetIsCommunicating(int /*mode*/) {}
    virtual void SetIsCommunicating(bool /*communicating*/) {}
    virtual long GetState() = 0;
    virtual long GetDataSetState() { return 0; }
    // True when the frame callback may be made in the DTM's state; CBaseException 525 otherwise.
    virtual bool VerifyOutgoingCondition(int /*callbackId*/) { return true; }
    // True when the FDT entry point may be called in the DTM's state; CBaseException 525 otherwise.
    virtual bool VerifyCondition(int /*conditionId*/) { return true; }
    virtual bool IsBusy() { return false; }
    virtual void SetBusy(bool /*busy*/) {}
    // The DTM's tag: the logger name of the framework's traces and the component text of the log
    // entries of the channel, the jobs and the tag filters, and the tag of their CommunicationError
    // answers. Empty for a status that has none.
    virtual _bstr_t GetTag() { return _bstr_t(); }
    // The system tag the frame gave the DTM.
    virtual _bstr_t GetSystemTag() { return _bstr_t(); }
    virtual _bstr_t GetVersionInfo() { return _bstr_t(); }
    virtual bool IsPrivateDialogEnabled() { return false; }
    virtual void CanOpenPrivateDialog(bool /*enabled*/) {}
    // True while the DTM runs with the FDT 1.2.1 version extender; a status without a version
    // extender speaks FDT 1.2.
    virtual bool IsFdt121() { return false; }
    virtual _bstr_t GetDeviceText() { return _bstr_t(); }
    virtual void SetDeviceText(const _bstr_t& /*text*/) {}
    virtual void SetIsModifiedInDevice(bool /*modified*/) {}
    virtual bool GetIsModifiedInDevice() { return false; }
    // The DTM's language as a decimal Windows language id ("1033").
    virtual _bstr_t GetLanguageId() { return _bstr_t(); }
};
