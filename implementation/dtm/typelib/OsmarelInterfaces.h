/*
 * Declares five COM interfaces, for help, offline addresses, bus parameters, online addresses and
 * the live list, and ties each to its interface ID. The second half describes each interface again
 * as a proxy, method by method, so that a call made in one apartment runs in the object's own. A
 * method therefore stands in two places, the class and the proxy description, and both must change
 * together. Results come back through pointer arguments, since the return value is taken by the
 * HRESULT.
 */
#pragma once
// The DTM's own device interfaces (OsmarelInterfacesLib), shared by the DTM and its user-interface
// controls: every method returns an HRESULT and the methods stand in their slot order after the
// IDispatch methods. Each interface has its proxy so a control's apartment can reach a DTM of
// another apartment, and back.
#include "platform/com/Proxy.h"

// LIBID of OsmarelInterfacesLib, version 1.0.
inline constexpr const char* g_osmarelInterfacesLibId = "{B0417660-D5DD-48F5-94D2-6A493696441A}";

class IHelpSupport : public IDispatch {
public:
    virtual HRESULT OpenOnlineHelp(BSTR topic) = 0;

protected:
    // Not virtual, so it takes no vtable slot, and protected, so a client cannot delete through
    // the interface and has to finish with Release.
    ~IHelpSupport() = default;
};
ZX_COM_INTERFACE_ID(IHelpSupport, "{49AC04B0-C102-4BF3-81B9-C25EA269C25D}");

class IOfflineAddressSetting : public IDispatch {
public:
    virtual HRESULT ApplyAddressSetting() = 0;
    virtual HRESULT DiscardAddressSetting() = 0;
    // By the COM rule for out strings the caller owns the returned text and frees it with
    // SysFreeString.
    virtual HRESULT GetChildList(BSTR* topologyDocument) = 0;
    virtual HRESULT SetOfflineStationAddress(BSTR systemTag, LONG address) = 0;
    virtual HRESULT GetHighestStationAddress(LONG* address) = 0;
    virtual HRESULT GetStationAddress(LONG* address) = 0;
    virtual HRESULT GetPossibleStationAddress(LONG* address) = 0;

protected:
    ~IOfflineAddressSetting() = default;
};
ZX_COM_INTERFACE_ID(IOfflineAddressSetting, "{819700A4-672D-4B93-9CD3-C3580FFC0063}");

class IBusParameterAdministration : public IDispatch {
public:
    virtual HRESULT ApplyBusParameters() = 0;
    // VARIANT_TRUE is -1, so pass the VARIANT constants: a C++ true would arrive as 1 and fail a
    // comparison with VARIANT_TRUE.
    virtual HRESULT DiscardBusParameters(VARIANT_BOOL commit) = 0;
    virtual HRESULT GetBusParameterDescription(LONG parameterId, BSTR* controlData) = 0;
    virtual HRESULT SetBusParameterEngineeringValue(LONG parameterId, BSTR value, BSTR* errorText) = 0;
    virtual HRESULT RefreshBusParameter() = 0;
    virtual HRESULT StartAutoDetectBusParameter() = 0;
    virtual HRESULT StopAutoDetectBusParameter() = 0;

protected:
    ~IBusParameterAdministration() = default;
};
ZX_COM_INTERFACE_ID(IBusParameterAdministration, "{E315423D-A7E0-4C3A-B07E-5C567EE1236A}");

class IOnlineAddressSetting : public IDispatch {
public:
    // The same signature stands in three of the interfaces, so a class that implements them
    // together answers all three with one override.
    virtual HRESULT GetHighestStationAddress(LONG* address) = 0;
    virtual HRESULT SetOnlineAddress(LONG oldAddress, LONG newAddress) = 0;

protected:
    ~IOnlineAddressSetting() = default;
};
ZX_COM_INTERFACE_ID(IOnlineAddressSetting, "{4B9E1084-F5E8-4A8B-8AC9-E8773CFFA0F7}");

class ILiveList : public IDispatch {
public:
    virtual HRESULT StartScan(LONG firstAddress, LONG lastAddress, VARIANT_BOOL* started) = 0;
    virtual HRESULT StopScan(VARIANT_BOOL* stopped) = 0;
    virtual HRESULT OpenAdvancedLiveListInfo() = 0;
    virtual HRESULT GetHighestStationAddress(LONG* address) = 0;

protected:
    ~ILiveList() = default;
};
ZX_COM_INTERFACE_ID(ILiveList, "{9F0D20A2-EF5D-40A9-BA77-653B2A712880}");

// The number beside a method is its count of parameters: 1 here for topic, 3 for StartScan with
// its two addresses and the started flag. The entries keep the order of the class declaration.
ZX_COM_PROXY_BEGIN(IHelpSupport)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OpenOnlineHelp, 1)
ZX_COM_PROXY_END(IHelpSupport)

ZX_COM_PROXY_BEGIN(IOfflineAddressSetting)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(ApplyAddressSetting, 0)
    ZX_COM_PROXY_METHOD(DiscardAddressSetting, 0)
    ZX_COM_PROXY_METHOD(GetChildList, 1)
    ZX_COM_PROXY_METHOD(SetOfflineStationAddress, 2)
    ZX_COM_PROXY_METHOD(GetHighestStationAddress, 1)
    ZX_COM_PROXY_METHOD(GetStationAddress, 1)
    ZX_COM_PROXY_METHOD(GetPossibleStationAddress, 1)
ZX_COM_PROXY_END(IOfflineAddressSetting)

ZX_COM_PROXY_BEGIN(IBusParameterAdministration)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(ApplyBusParameters, 0)
    ZX_COM_PROXY_METHOD(DiscardBusParameters, 1)
    ZX_COM_PROXY_METHOD(GetBusParameterDescription, 2)
    ZX_COM_PROXY_METHOD(SetBusParameterEngineeringValue, 3)
    ZX_COM_PROXY_METHOD(RefreshBusParameter, 0)
    ZX_COM_PROXY_METHOD(StartAutoDetectBusParameter, 0)
    ZX_COM_PROXY_METHOD(StopAutoDetectBusParameter, 0)
ZX_COM_PROXY_END(IBusParameterAdministration)

ZX_COM_PROXY_BEGIN(IOnlineAddressSetting)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetHighestStationAddress, 1)
    ZX_COM_PROXY_METHOD(SetOnlineAddress, 2)
ZX_COM_PROXY_END(IOnlineAddressSetting)

ZX_COM_PROXY_BEGIN(ILiveList)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(StartScan, 3)
    ZX_COM_PROXY_METHOD(StopScan, 1)
    ZX_COM_PROXY_METHOD(OpenAdvancedLiveListInfo, 0)
    ZX_COM_PROXY_METHOD(GetHighestStationAddress, 1)
ZX_COM_PROXY_END(ILiveList)
