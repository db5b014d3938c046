/*
 * Declares a one-method counting interface with its id and proxy, and the class and application
 * ids shared by the server and its tests.
 */
#pragma once
// The interface of the test server library's class.
#include "platform/com/Proxy.h"

class ITestCounter : public IUnknown {
public:
    virtual HRESULT Increment(LONG* value) = 0;

protected:
    ~ITestCounter() = default;
};
ZX_COM_INTERFACE_ID(ITestCounter, "{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A601}");

// The number is the method's parameter count.
ZX_COM_PROXY_BEGIN(ITestCounter)
    ZX_COM_PROXY_METHOD(Increment, 1)
ZX_COM_PROXY_END(ITestCounter)

inline constexpr CLSID CLSID_TestCounter = com::guid("{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A602}");
inline constexpr GUID APPID_TestCounter = com::guid("{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A603}");
