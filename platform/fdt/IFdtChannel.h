#pragma once
// The channel of a DTM as the frame application and child DTMs see it: its path in the topology
// and its protocol-specific parameters.
#include "platform/com/Proxy.h"

class IFdtChannel : public IDispatch {
public:
    virtual HRESULT GetChannelPath(BSTR* path) = 0;
    // The first text is not used by this system's channels; the protocol id names the protocol.
    virtual HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* document) = 0;
    virtual HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR document,
                                         VARIANT_BOOL* result) = 0;

protected:
    ~IFdtChannel() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannel, "{036D1488-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IFdtChannel)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetChannelPath, 1)
    ZX_COM_PROXY_METHOD(GetChannelParameters, 3)
    ZX_COM_PROXY_METHOD(SetChannelParameters, 4)
ZX_COM_PROXY_END(IFdtChannel)
