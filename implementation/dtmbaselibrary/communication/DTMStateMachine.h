#pragma once
// The FDT state of the DTM: which state changes are legal (transition table), which FDT entry
// point may be called in which state (condition table), and the observers of every change.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "platform/com/BstrT.h"

#include <memory>

class CStateTracker;

class CDTMStateMachine {
public:
    CDTMStateMachine();
    virtual ~CDTMStateMachine();
    CDTMStateMachine(const CDTMStateMachine&) = delete;
    CDTMStateMachine& operator=(const CDTMStateMachine&) = delete;

    long GetState();
    // Unless `force`, a transition the table refuses (a repeat of the current state included)
    // raises CBaseException 518 "<old> -> <new>"; so does any state outside 0..11, forced or not.
    // An equal state changes nothing; a change is stored under the lock and the observers are
    // told outside it.
    void SetState(long newState, bool force, const _bstr_t& extra);
    // False for a state outside the table.
    bool IsTransitionAllowed(long newState);
    // False for a condition id outside 0..57.
    bool IsConditionAllowed(long conditionId);

    static bool IsCommunicationSetState(long state);
    static _bstr_t GetStateName(long state);
    static _bstr_t GetConditionName(long conditionId);

    CStateTracker& GetStateTracker() { return *tracker_; }

private:
    // Reads the current state without the lock (one aligned word).
    long currentState() const;

    long state_ = 0;
    Threading::CCriticalSection lock_;
    std::unique_ptr<CStateTracker> tracker_;
};
