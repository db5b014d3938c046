#pragma once
// What every DTM user-interface control offers the frame: it is initialised with the DTM and the
// function call it shows, and asked before it is released.
#include "platform/com/Proxy.h"

class IDtmActiveXControl : public IDispatch {
public:
    virtual HRESULT Init(BSTR invokeId, BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;

protected:
    ~IDtmActiveXControl() = default;
};
ZX_COM_INTERFACE_ID(IDtmActiveXControl, "{036D1486-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IDtmActiveXControl)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(Init, 4)
    ZX_COM_PROXY_METHOD(PrepareToRelease, 1)
ZX_COM_PROXY_END(IDtmActiveXControl)
