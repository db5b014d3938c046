#pragma once
// A private extension interface some frames offer: events that carry two texts each. This system
// sends the first, third and fourth; their meaning is the frame's.
#include "platform/com/Proxy.h"

class IFdtFrameExtension : public IDispatch {
public:
    virtual HRESULT OnExtensionEvent1(BSTR first, BSTR second) = 0;
    virtual HRESULT OnExtensionEvent2(BSTR first, BSTR second) = 0;
    virtual HRESULT OnExtensionEvent3(BSTR first, BSTR second) = 0;
    virtual HRESULT OnExtensionEvent4(BSTR first, BSTR second) = 0;

protected:
    ~IFdtFrameExtension() = default;
};
ZX_COM_INTERFACE_ID(IFdtFrameExtension, "{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}");

ZX_COM_PROXY_BEGIN(IFdtFrameExtension)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnExtensionEvent1, 2)
    ZX_COM_PROXY_METHOD(OnExtensionEvent2, 2)
    ZX_COM_PROXY_METHOD(OnExtensionEvent3, 2)
    ZX_COM_PROXY_METHOD(OnExtensionEvent4, 2)
ZX_COM_PROXY_END(IFdtFrameExtension)
