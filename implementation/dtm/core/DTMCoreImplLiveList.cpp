// The bodies of ILiveList and IOnlineAddressSetting: the live list scans a range of station
// addresses through the job handler, the advanced live-list form is the driver's, and the online
// set-station-address user interface changes a slave's address on the bus with one synchronous
// driver request, framed by the communicating indicator.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/core/CoreTexts.h"
#include "implementation/dtm/core/DeviceInterfaceGuard.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/StationAddresses.h"

using namespace deviceinterface;

HRESULT CDTMCoreImpl::_StartScan(LONG firstAddress, LONG lastAddress, VARIANT_BOOL* started)
{
    if (started == nullptr)
        return E_POINTER;
    // The job handler refuses a second scan and a range beyond the bus; it logs its own failures. A
    // refused scan never reports its end, so the caller must learn that it did not start.
    const bool accepted = jobHandler.StartLiveListScan(&notifier, static_cast<std::uint32_t>(firstAddress),
                                                       static_cast<std::uint32_t>(lastAddress));
    *started = accepted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CDTMCoreImpl::_StopScan(VARIANT_BOOL* stopped)
{
    if (stopped == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_StopScan"), [&] {
        *stopped = jobHandler.StopLiveListScan() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_OpenAdvancedLiveListInfo()
{
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_OpenAdvancedLiveListInfo"), [&] {
        adapter.PerformShow(settings.GetAdvancedLiveListFormName());
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_SetOnlineAddress(LONG oldAddress, LONG newAddress)
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_SetOnlineAddress");
    if (oldAddress < LowestStationAddress || oldAddress > osmarel::g_highestStationAddress ||
        newAddress < LowestStationAddress || newAddress > osmarel::g_highestStationAddress)
        return E_INVALIDARG;
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;

    const _bstr_t control(coretexts::Dantrevo);
    notifier.NotifyUserControl(control, NotifyStatusChanged, _bstr_t(CommunicationStarted));
    // The driver's answer: "ok", its reason for a refusal, or nothing without a connection.
    _bstr_t answer;
    const CBaseException failure = GuardKeeping(site, [&] {
        adapter.PerformSetSlaveAddress(static_cast<std::uint32_t>(oldAddress), static_cast<std::uint32_t>(newAddress),
                                       answer, 0);
    });
    if (failure.IsSet()) {
        // No answer in time: the control still learns the outcome and leaves its communicating state.
        LogException(GetTag(), failure);
        answer = failure.GetDescription();
    }
    notifier.NotifyUserControl(control, static_cast<std::uint32_t>(osmarel::g_notifySetOnlineAddressResult), answer);
    notifier.NotifyUserControl(control, NotifyStatusChanged, _bstr_t(CommunicationEnded));
    return failure.IsSet() ? E_FAIL : S_OK;
}
