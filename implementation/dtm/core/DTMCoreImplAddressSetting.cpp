// The bodies of IOfflineAddressSetting: the offline edit-station-address user interface reads the
// children below the channel and the master's addresses, holds address changes as pending in the
// topology, and applies them (written into the children's parameter documents, the data set
// published) or discards them.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/core/DeviceInterfaceGuard.h"
#include "implementation/dtm/typelib/StationAddresses.h"

using namespace deviceinterface;

HRESULT CDTMCoreImpl::_ApplyAddressSetting()
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_ApplyAddressSetting");
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    return RunBody(GetTag(), site, [&] {
        configurationModel.ApplyAddressSetting();
        LockPublishUnlockSequence();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_DiscardAddressSetting()
{
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_DiscardAddressSetting"), [&] {
        configurationModel.DiscardAddressSetting();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetChildList(BSTR* topologyDocument)
{
    if (topologyDocument == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_GetChildList"), [&] {
        configurationModel.RefreshTopology();
        const _bstr_t document = configurationModel.GetTopologyXML();
        *topologyDocument = document.copy();
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_SetOfflineStationAddress(BSTR systemTag, LONG address)
{
    const CallSite site = DEVICE_BODY_SITE("CDTMCoreImpl::_SetOfflineStationAddress");
    // The address is written into the child's parameter document on apply: only a station address.
    if (address < LowestStationAddress || address > osmarel::g_highestStationAddress)
        return E_INVALIDARG;
    if (!MayChange(*this, site))
        return E_ACCESSDENIED;
    return RunBody(GetTag(), site, [&] {
        configurationModel.SetChildAddress(_bstr_t(systemTag, true), static_cast<std::uint32_t>(address));
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetHighestStationAddress(LONG* address)
{
    if (address == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_GetHighestStationAddress"), [&] {
        *address = static_cast<LONG>(configurationModel.GetHighestStationAddress());
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetStationAddress(LONG* address)
{
    if (address == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_GetStationAddress"), [&] {
        *address = static_cast<LONG>(configurationModel.GetStationAddress());
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetPossibleStationAddress(LONG* address)
{
    if (address == nullptr)
        return E_POINTER;
    return RunBody(GetTag(), DEVICE_BODY_SITE("CDTMCoreImpl::_GetPossibleStationAddress"), [&] {
        *address = static_cast<LONG>(configurationModel.GetPossibleStationAddress());
        return S_OK;
    });
}
