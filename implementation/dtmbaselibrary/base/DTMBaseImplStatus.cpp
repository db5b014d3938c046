// The status of the DTM (IDTMStatus of CDTMBaseImpl): state, data-set state, the flags the controls
// show, and the checks of incoming and outgoing calls against the state machine.
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"

// Keeps the DTM's status values and tells the user controls when one of them changes. Setters
// compare the new value with the stored one and, on a change, send a text fragment to the
// controls; changes to the data set also mark the persistence adapter as modified. The state
// itself lives in the state machine, which is asked before calls are let through, while outgoing
// callbacks are checked against the FDT version extender. The life-cycle and parameter bodies rely
// on these checks throwing when a call is refused.
void CDTMBaseImpl::PublishFragment(const char* fragment, const _bstr_t& value)
{
    uiManager.NotifyAllUserControls(DTMBaseTexts::StatusNotificationId,
                                    _bstr_t(fragment) + value + DTMBaseTexts::FragmentEnd);
}

// Stores the value and reports whether it differs from the old one, as one step under the lock.
// With 2 stored, passing 5 gives true, and passing 5 again gives false, so repeated calls publish
// nothing.
template <class T>
bool CDTMBaseImpl::StoreUnderLock(T& member, T value)
{
    CAutoLock guard(lock);
    return std::exchange(member, value) != value;
}

void CDTMBaseImpl::PublishDataSetChange(const char* fragment, const _bstr_t& value)
{
    // After the lock is left: the user-interface manager takes its own.
    PublishFragment(fragment, value);
    // Reached for data-set changes only; the communication and private-dialog flags go straight to
    // PublishFragment and leave the data set unmodified.
    persistenceAdapter.SetModified();
}

void CDTMBaseImpl::SetState(long state, bool forced, const _bstr_t& extra)
{
    // A request for the current state is dropped before the state machine sees it, even when
    // forced is true, so it cannot fail as a forbidden transition.
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetState"), [&] {
        if (stateMachine.GetState() != state)
            stateMachine.SetState(state, forced, extra);
    });
}

void CDTMBaseImpl::SetDataSetState(long state)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetDataSetState"), [&] {
        // The lock is free again here, so the published value is read afresh: if another thread
        // has stored a newer one meanwhile, the controls get that one.
        if (StoreUnderLock(dataSetState, state))
            PublishDataSetChange(DTMBaseTexts::DataSetStateFragment, DataSetStateToString(GetDataSetState()));
    });
}

long CDTMBaseImpl::GetDataSetState()
{
    CAutoLock guard(lock);
    return dataSetState;
}

void CDTMBaseImpl::SetIsModifiedInDevice(bool modified)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetIsModifiedInDevice"), [&] {
        if (StoreUnderLock(modifiedInDevice, modified))
            PublishDataSetChange(DTMBaseTexts::ModifiedInDeviceFragment,
                                 CConversions::to_string(GetIsModifiedInDevice()));
    });
}

bool CDTMBaseImpl::GetIsModifiedInDevice()
{
    CAutoLock guard(lock);
    return modifiedInDevice;
}

// Modes on and off publish only when the flag changes. A pulse can publish while the flag is
// already true, but limited by time.
void CDTMBaseImpl::SetIsCommunicating(int mode)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetIsCommunicating"), [&] {
        const bool old = communicating;
        bool publish = false;
        switch (mode) {
        case COMMUNICATING_OFF:
        case COMMUNICATING_ON:
            communicating = mode == COMMUNICATING_ON;
            publish = communicating != old;
            // Restarts the pulse timing: the next pulse is measured from 0 and publishes once the
            // tick count itself is at least PulseInterval.
            lastActivityTick = 0;
            break;
        case COMMUNICATING_PULSE: {
            communicating = true;
            const unsigned int now = clock->tickCount();
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFB to
            // 5 it gives 10.
            if (now - lastActivityTick >= DTMBaseTexts::PulseInterval) {
                publish = true;
                lastActivityTick = now;
            }
            break;
        }
        default:
            // Any other mode clears the flag; the controls hear of it like of mode 1, so they never
            // keep showing a communication that ended.
            communicating = false;
            publish = old;
            break;
        }
        if (publish)
            PublishFragment(DTMBaseTexts::CommunicatingFragment, CConversions::to_string(communicating));
    });
}

// Chosen for a bool argument, whereas integer modes go to the overload above.
void CDTMBaseImpl::SetIsCommunicating(bool value)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetIsCommunicating"), [&] {
        const bool changed = communicating != value;
        communicating = value;
        if (changed)
            PublishFragment(DTMBaseTexts::CommunicatingFragment, CConversions::to_string(value));
    });
}

void CDTMBaseImpl::CanOpenPrivateDialog(bool enabled)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::CanOpenPrivateDialog"), [&] {
        // Without a change the function list is not signalled either.
        if (privateDialogsEnabled == enabled)
            return;
        privateDialogsEnabled = enabled;
        PublishFragment(DTMBaseTexts::PrivateDialogFragment, CConversions::to_string(enabled));
        SignalFunctionChanged();
    });
}

// Returns true or throws, never false, so callers may ignore the result. The exception text joins
// the condition's name and the current state's name.
bool CDTMBaseImpl::VerifyCondition(int conditionId)
{
    if (stateMachine.IsConditionAllowed(conditionId))
        return true;
    throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::VerifyCondition")),
                         FrameworkError::RejectedByStateMachine,
                         CDTMStateMachine::GetConditionName(conditionId) + DTMBaseTexts::StateSeparator +
                             CDTMStateMachine::GetStateName(GetState()) + DTMBaseTexts::StateEnd);
}

// The outgoing counterpart of VerifyCondition, with the same contract: true or an exception.
// Negative ids are refused before the cast to unsigned could turn them into large valid-looking
// numbers.
bool CDTMBaseImpl::VerifyOutgoingCondition(int callbackId)
{
    // Without an extender (before initialisation) the call is refused like any the table refuses.
    const bool allowed = callbackId >= 0 && versionExtender &&
                         versionExtender->IsCallbackAllowed(static_cast<std::uint32_t>(callbackId));
    if (allowed)
        return true;
    const _bstr_t name = versionExtender ? versionExtender->GetCallbackName(static_cast<std::uint32_t>(callbackId))
                                         : _bstr_t("? Unknown Condition ?");
    throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::VerifyCondition (outgoing)")),
                         FrameworkError::RejectedByStateMachine,
                         name + DTMBaseTexts::StateSeparator + CDTMStateMachine::GetStateName(GetState()) +
                             DTMBaseTexts::StateEnd);
}

_bstr_t CDTMBaseImpl::GetVersionInfo()
{
    if (callback == nullptr)
        throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::GetVersionInfo")),
                             FrameworkError::ClassNotInitialized, _bstr_t());
    return callback->GetText3();
}

bool CDTMBaseImpl::IsFdt121()
{
    // Also false while there is no extender yet, so false does not prove another version.
    return versionExtender && versionExtender->GetFdtVersion() == 1;
}
