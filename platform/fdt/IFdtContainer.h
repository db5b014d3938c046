#pragma once
// The frame application's container: the first frame interface a DTM gets (IDtm::Environment).
// The frame's other interfaces (events, topology, user interfaces, dialogs) are asked of it.
#include "platform/com/Proxy.h"

class IFdtContainer : public IDispatch {
public:
    virtual HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT GetXMLSchemaPath(BSTR* path) = 0;
    virtual HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) = 0;
    virtual HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) = 0;

protected:
    ~IFdtContainer() = default;
};
ZX_COM_INTERFACE_ID(IFdtContainer, "{036D1487-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IFdtContainer)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(SaveRequest, 2)
    ZX_COM_PROXY_METHOD(GetXMLSchemaPath, 1)
    ZX_COM_PROXY_METHOD(LockDataSet, 2)
    ZX_COM_PROXY_METHOD(UnlockDataSet, 2)
ZX_COM_PROXY_END(IFdtContainer)
