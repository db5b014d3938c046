#pragma once
// What a DTM offers its own user-interface controls: announcing and leaving (with a data-set lock),
// the status document, texts by key, named items, and a request to be closed.
#include "platform/com/Proxy.h"

#include <string_view>

namespace fdt {
// GetText's answer for a key the DTM has no text for is this marker followed by the key; a
// control tells a missing text by it.
inline constexpr std::u16string_view kMissingTextMarker = u"##";
} // namespace fdt

class IDTMBaseServices : public IDispatch {
public:
    virtual HRESULT CloseRequest(BSTR invokeId) = 0;
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    virtual HRESULT LockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT UnlockDataSet(VARIANT_BOOL* result) = 0;
    virtual HRESULT GetVersionInfo(BSTR* text) = 0;
    // info: the DTMInfo status document.
    virtual HRESULT GetDTMInfo(BSTR* info) = 0;
    virtual HRESULT GetItem(BSTR key, VARIANT* value) = 0;
    virtual HRESULT SetItem(BSTR key, VARIANT value, VARIANT_BOOL* result) = 0;
    virtual HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                           VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) = 0;

protected:
    ~IDTMBaseServices() = default;
};
ZX_COM_INTERFACE_ID(IDTMBaseServices, "{70EBB744-50D3-41DE-A132-2E4A967D6B4A}");

// A registration interface a control asks of its DTM before falling back to IDTMBaseServices
// (this system's DTM does not offer it); the arguments are those of IDTMBaseServices.
class IDTMUIRegistration : public IDispatch {
public:
    virtual HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                           VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result) = 0;

protected:
    ~IDTMUIRegistration() = default;
};
ZX_COM_INTERFACE_ID(IDTMUIRegistration, "{EB452898-962E-4299-BFC4-98F4C258DF3D}");

ZX_COM_PROXY_BEGIN(IDTMBaseServices)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(CloseRequest, 1)
    ZX_COM_PROXY_METHOD(GetText, 2)
    ZX_COM_PROXY_METHOD(LockDataSet, 1)
    ZX_COM_PROXY_METHOD(UnlockDataSet, 1)
    ZX_COM_PROXY_METHOD(GetVersionInfo, 1)
    ZX_COM_PROXY_METHOD(GetDTMInfo, 1)
    ZX_COM_PROXY_METHOD(GetItem, 2)
    ZX_COM_PROXY_METHOD(SetItem, 3)
    ZX_COM_PROXY_METHOD(RegisterActiveXControl, 5)
    ZX_COM_PROXY_METHOD(UnregisterActiveXControl, 3)
ZX_COM_PROXY_END(IDTMBaseServices)

ZX_COM_PROXY_BEGIN(IDTMUIRegistration)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(RegisterActiveXControl, 5)
    ZX_COM_PROXY_METHOD(UnregisterActiveXControl, 3)
ZX_COM_PROXY_END(IDTMUIRegistration)
