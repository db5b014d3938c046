#pragma once
// What the frame tells a DTM about changes made elsewhere: a child's parameters, parameters, and
// the data set locked or unlocked by someone else.
#include "platform/com/Proxy.h"

class IFdtEvents : public IDispatch {
public:
    virtual HRESULT OnChildParameterChanged(BSTR childSystemTag) = 0;
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) = 0;
    virtual HRESULT OnLockDataSet(BSTR systemTag, BSTR parameterPath) = 0;
    virtual HRESULT OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result) = 0;

protected:
    ~IFdtEvents() = default;
};
ZX_COM_INTERFACE_ID(IFdtEvents, "{036D1478-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IFdtEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnChildParameterChanged, 1)
    ZX_COM_PROXY_METHOD(OnParameterChanged, 2)
    ZX_COM_PROXY_METHOD(OnLockDataSet, 2)
    ZX_COM_PROXY_METHOD(OnUnlockDataSet, 3)
ZX_COM_PROXY_END(IFdtEvents)
