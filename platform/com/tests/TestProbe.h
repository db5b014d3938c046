#pragma once
// The interface the marshalling tests call across apartments, with its proxy.
#include "platform/com/Proxy.h"

class ITestProbe : public IUnknown {
public:
    // The thread the call ran on (hashed id) and the logical thread id it ran under.
    virtual HRESULT Where(ULONGLONG* thread, GUID* logical) = 0;
    virtual HRESULT Echo(BSTR text, BSTR* copy) = 0;
    // Answers `in` in `inout` and hands back what `inout` held in `previous`.
    virtual HRESULT Exchange(VARIANT in, VARIANT* inout, VARIANT* previous) = 0;
    virtual HRESULT Child(ITestProbe** child) = 0;
    // Calls other->Where and reports where that ran.
    virtual HRESULT AskOther(ITestProbe* other, ULONGLONG* thread, GUID* logical) = 0;
    // Fails with E_FAIL and error information whose description is `description`.
    virtual HRESULT Fail(BSTR description) = 0;

protected:
    ~ITestProbe() = default;
};
ZX_COM_INTERFACE_ID(ITestProbe, "{5C1E8F20-2B7D-4E61-9A3C-7D0B4F1E2A91}");

ZX_COM_PROXY_BEGIN(ITestProbe)
    ZX_COM_PROXY_METHOD(Where, 2)
    ZX_COM_PROXY_METHOD(Echo, 2)
    ZX_COM_PROXY_METHOD(Exchange, 3)
    ZX_COM_PROXY_METHOD(Child, 1)
    ZX_COM_PROXY_METHOD(AskOther, 3)
    ZX_COM_PROXY_METHOD(Fail, 1)
ZX_COM_PROXY_END(ITestProbe)
