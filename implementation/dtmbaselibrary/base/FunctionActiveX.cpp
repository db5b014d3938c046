/*
 * Ties a function's availability and its run to the user-interface manager, which opens the
 * function's control and knows whether one is still registered.
 */
#include "implementation/dtmbaselibrary/base/FunctionActiveX.h"

#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"

bool CFunctionActiveX::IsEnabled(long operationPhase)
{
    if (!CFunctionBase::IsEnabled(operationPhase))
        return false;
    // Without a manager the base class's answer stands.
    return uiManager == nullptr || !uiManager->IsUserControlRegistered(progId, GetId());
}

void CFunctionActiveX::Execute(const _bstr_t& invokeId, IDTMNotification* notification)
{
    const bool opened = uiManager != nullptr && uiManager->OpenUserControl(this);
    if (notification != nullptr)
        notification->SignalFunctionFinished(invokeId, opened);
}
