/*
 * Decides whether a function may be run now and finds its texts. IsEnabled tests the enabled
 * switch, the operation phase and the communication state in turn, and the first refusal ends it.
 * Label and name are kept as language keys and looked up on each read.
 */
#include "implementation/dtmbaselibrary/base/FunctionBase.h"

#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"

#include <algorithm>

namespace {

// The language's text of the key, else the key itself.
_bstr_t TextOrKey(const _bstr_t& key)
{
    CLanguageSupport& language = GetLanguageSupport();
    return language.HasText(key) ? language.GetText(key) : key;
}

} // namespace

bool CFunctionBase::IsEnabled(long operationPhase)
{
    if (!enabled)
        return false;
    // Phase 0 and an empty list both pass; with phases 2 and 3 listed, phase 4 is refused.
    if (operationPhase != 0 && !phases.empty() &&
        std::find(phases.begin(), phases.end(), operationPhase) == phases.end())
        return false;
    if (availabilityMode != 0 && availabilityMode != 1)
        return true;
    // Without the DTM's status the state counts as one without communication.
    const bool communicationSet = status != nullptr && CDTMStateMachine::IsCommunicationSetState(status->GetState());
    return availabilityMode == 0 ? communicationSet : !communicationSet;
}

_bstr_t CFunctionBase::GetLabel()
{
    return TextOrKey(labelKey);
}

_bstr_t CFunctionBase::GetName()
{
    return TextOrKey(nameKey);
}

void CFunctionBase::SetLabel(const _bstr_t& key)
{
    labelKey = key;
    labelSet = true;
}
