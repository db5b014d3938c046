// Device bodies that are not built yet: each answers E_NOTIMPL (or does nothing) until its own file
// replaces it.
#include "implementation/dtm/core/DTMCoreImpl.h"

// ---- Functions, help and print
bool CDTMCoreImpl::ExecuteFunction(long, const _bstr_t&, _bstr_t&, bool& handled)
{
    handled = false;
    return false;
}
void CDTMCoreImpl::Print(long, long, CDocumentation&) {}
void CDTMCoreImpl::UpdateFunctionStates(const msxml::XmlDocument&, long) {}
void CDTMCoreImpl::RegisterFunctions() {}
HRESULT CDTMCoreImpl::_OpenOnlineHelp(BSTR)
{
    return E_NOTIMPL;
}

// ---- IOfflineAddressSetting
HRESULT CDTMCoreImpl::_ApplyAddressSetting()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_DiscardAddressSetting()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_GetChildList(BSTR*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_SetOfflineStationAddress(BSTR, LONG)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_GetHighestStationAddress(LONG*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_GetStationAddress(LONG*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_GetPossibleStationAddress(LONG*)
{
    return E_NOTIMPL;
}

// ---- IBusParameterAdministration
HRESULT CDTMCoreImpl::_ApplyBusParameters()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_DiscardBusParameters(VARIANT_BOOL)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_GetBusParameterDescription(LONG, BSTR*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_SetBusParameterEngineeringValue(LONG, BSTR, BSTR*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_RefreshBusParameter()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_StartAutoDetectBusParameter()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_StopAutoDetectBusParameter()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_UpdateHsaEnum()
{
    return E_NOTIMPL;
}
// The autodetection's worker ends here once it exists.
void CDTMCoreImpl::StopDeviceThreads() {}

// ---- ILiveList, IOnlineAddressSetting
HRESULT CDTMCoreImpl::_StartScan(LONG, LONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_StopScan(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_OpenAdvancedLiveListInfo()
{
    return E_NOTIMPL;
}
HRESULT CDTMCoreImpl::_SetOnlineAddress(LONG, LONG)
{
    return E_NOTIMPL;
}
