// The bodies of IBusParameterAdministration: the configuration user interface reads the bus
// parameters' descriptions, sets working values, refreshes them from the driver's defaults or lets
// the driver detect them on the bus, and applies or discards the edit. Every body reaches the bus
// parameters through the configuration model, which runs its refresh steps after each change.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/core/DeviceInterfaceGuard.h"

using namespace deviceinterface;

HRESULT CDTMCoreImpl::_ApplyBusParameters()
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_ApplyBusParameters");
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    return RunBody(GetTag(), site, [&] {
        const bool committed = configurationModel.ApplyBusParameters();
        LockPublishUnlockSequence();
        // A refused verification committed nothing; the user's edits stay for correction, and the
        // caller learns that the values were not taken.
        return committed ? S_OK : S_FALSE;
    });
}

HRESULT CDTMCoreImpl::_DiscardBusParameters(VARIANT_BOOL apply)
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_DiscardBusParameters");
    // Reverting the edit is always allowed; sending the committed values to the driver again only
    // while the driver is reachable and to a caller who may change the bus.
    bool send = apply == VARIANT_TRUE && adapter.IsPipeOpen();
    if (send && !MayChange(*this, site))
        send = false;
    return RunBody(GetTag(), site, [&] {
        configurationModel.DiscardBusParameters(send);
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetBusParameterDescription(LONG parameterId, BSTR* controlData)
{
    if (controlData == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_GetBusParameterDescription"), [&] {
        const _bstr_t description =
            configurationModel.GetBusParameterDescription(static_cast<std::uint32_t>(parameterId));
        *controlData = description.copy();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_SetBusParameterEngineeringValue(LONG parameterId, BSTR value, BSTR* errorText)
{
    if (errorText == nullptr)
        return E_POINTER;
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_SetBusParameterEngineeringValue");
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    return RunBody(GetTag(), site, [&] {
        // An empty answer: the value was taken; otherwise why it was not.
        const _bstr_t refusal = configurationModel.SetBusParameterEngineeringValue(
            static_cast<std::uint32_t>(parameterId), _bstr_t(value, true));
        *errorText = refusal.copy();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_RefreshBusParameter()
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_RefreshBusParameter");
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    return RunBody(GetTag(), site, [&] {
        configurationModel.LoadDriverDefaults();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_StartAutoDetectBusParameter()
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_StartAutoDetectBusParameter");
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    // The result reaches the configuration user interface as notifications; S_FALSE while a
    // detection runs already.
    return RunBody(GetTag(), site, [&] { return configurationModel.StartAutoDetect() ? S_OK : S_FALSE; });
}

HRESULT CDTMCoreImpl::_StopAutoDetectBusParameter()
{
    // Anyone may stop a detection; the driver's answer to the abort is not the caller's concern.
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_StopAutoDetectBusParameter"), [&] {
        configurationModel.StopAutoDetect();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_UpdateHsaEnum()
{
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_UpdateHsaEnum"), [&] {
        configurationModel.UpdateHsaChoices();
        return S_OK;
    });
}

void CDTMCoreImpl::StopDeviceThreadsAndPipe()
{
    // A detection still running is aborted with the driver and waited for: its worker uses the bus
    // parameters and the adapter, which go with the DTM. The abort is written before the pipe closes;
    // its answer is not waited for, since the closed pipe ends the worker's wait in any case.
    configurationModel.AbortAutoDetect();
    adapter.StopListening();
    adapter.ClosePipe();
    configurationModel.EndAutoDetect();
}
