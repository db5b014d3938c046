#pragma once
// The interface of the test server library's class.
#include "platform/com/Unknown.h"

class ITestCounter : public IUnknown {
public:
    virtual HRESULT Increment(LONG* value) = 0;

protected:
    ~ITestCounter() = default;
};
ZX_COM_INTERFACE_ID(ITestCounter, "{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A601}");

inline constexpr CLSID CLSID_TestCounter = com::guid("{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A602}");
inline constexpr GUID APPID_TestCounter = com::guid("{9A4C2B10-5E3D-4F7A-8B21-C0D3E4F5A603}");
