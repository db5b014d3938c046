/*
 * Checks the DTM's state against two lookup tables, one for state changes and one for the calls
 * allowed in a state. SetState checks and stores under the lock, then tells the tracker. The table
 * checks read the state atomically without locking, so they can run inside SetState as well as on
 * other threads.
 */
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"

#include <atomic>

namespace {

bool isState(long state)
{
    return state >= 0 && state < StateMachineTables::StateCount;
}

} // namespace

CDTMStateMachine::CDTMStateMachine() : tracker_(std::make_unique<CStateTracker>()) {}

CDTMStateMachine::~CDTMStateMachine() = default;

long CDTMStateMachine::currentState() const
{
    // SetState stores through atomic_ref too, which keeps this unlocked read free of a data race.
    return std::atomic_ref<long>(const_cast<long&>(state_)).load(std::memory_order_relaxed);
}

long CDTMStateMachine::GetState()
{
    CAutoLock guard(lock_);
    return state_;
}

void CDTMStateMachine::SetState(long newState, bool force, const _bstr_t& extra)
{
    {
        CAutoLock guard(lock_);
        // Force skips the table only for a valid state. With states 0 to 11, a forced 12 still
        // goes to IsTransitionAllowed, which refuses it, and the exception follows.
        if ((!force || !isState(newState)) && !IsTransitionAllowed(newState)) {
            throw CBaseException(FormatLocation(DTM_CALL_SITE_IN(StateMachineTables::TransitionErrorMethod,
                                                                 StateMachineTables::TransitionErrorFile)),
                                 FrameworkError::InvalidStateTransition,
                                 GetStateName(state_) + StateMachineTables::TransitionSeparator +
                                     GetStateName(newState));
        }
        // A forced repeat of the current state ends here, and the observers hear nothing.
        if (newState == state_)
            return;
        std::atomic_ref<long>(state_).store(newState, std::memory_order_relaxed);
    }
    // Called outside the lock, so an observer can wait for another thread that uses the state
    // machine without a deadlock.
    tracker_->Notify(newState, extra);
}

bool CDTMStateMachine::IsTransitionAllowed(long newState)
{
    const long current = currentState();
    if (!isState(current) || !isState(newState))
        return false;
    // One row per current state: going from 2 to 3 reads entry 2 * 12 + 3 = 27.
    return StateMachineTables::Transitions[current * StateMachineTables::StateCount + newState] != 0;
}

bool CDTMStateMachine::IsConditionAllowed(long conditionId)
{
    const long current = currentState();
    if (conditionId < 0 || conditionId >= StateMachineTables::ConditionCount || !isState(current))
        return false;
    // Rows are conditions here and columns are states: condition 5 in state 3 reads entry 5 * 12 +
    // 3 = 63.
    return StateMachineTables::Conditions[conditionId * StateMachineTables::StateCount + current] != 0;
}

bool CDTMStateMachine::IsCommunicationSetState(long state)
{
    return state == DtmState::GoingOffline || state == DtmState::Online || state == DtmState::GoingOnline ||
           state == DtmState::CommunicationSet;
}

_bstr_t CDTMStateMachine::GetStateName(long state)
{
    // SetState also names the states it refuses, so a number outside the table must give the fixed
    // text rather than index the array.
    return _bstr_t(isState(state) ? StateMachineTables::StateNames[state] : StateMachineTables::UnknownStateName);
}

_bstr_t CDTMStateMachine::GetConditionName(long conditionId)
{
    const bool known = conditionId >= 0 && conditionId < StateMachineTables::ConditionCount;
    return _bstr_t(known ? StateMachineTables::ConditionNames[conditionId]
                         : StateMachineTables::UnknownConditionName);
}
