#pragma once
// Notifications from the DTM to one of its open user-interface controls: a numbered event with a
// text (VT_BSTR) as data.
#include "platform/com/Proxy.h"

class IUpdateUI : public IDispatch {
public:
    virtual HRESULT UpdateUI(LONG id, VARIANT data) = 0;

protected:
    ~IUpdateUI() = default;
};
ZX_COM_INTERFACE_ID(IUpdateUI, "{B8464836-297A-4AD8-9862-E5A5B78FBB18}");

ZX_COM_PROXY_BEGIN(IUpdateUI)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(UpdateUI, 2)
ZX_COM_PROXY_END(IUpdateUI)
