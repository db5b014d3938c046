#pragma once
// The framework's configuration interface of a DTM channel, used by the DTM base and the device:
// the channel's parameter document, protection, properties (the FDT channel-mode bits 1
// communication, 2 module slot, 4 process value), id, tag and supported protocols.
#include "platform/com/Proxy.h"

class IChannelConfiguration : public IDispatch {
public:
    virtual HRESULT SetParameterXML(BSTR document) = 0;
    virtual HRESULT GetParameterXML(BSTR* document) = 0;
    virtual HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) = 0;
    virtual HRESULT GetChannelProperties(long* properties) = 0;
    virtual HRESULT GetChannelId(BSTR* id) = 0;
    virtual HRESULT SetChannelId(BSTR id) = 0;
    virtual HRESULT GetChannelTag(BSTR* tag) = 0;
    virtual HRESULT SetChannelTag(BSTR tag) = 0;
    virtual HRESULT GetSupportedProtocolsXML(BSTR* document) = 0;
    virtual HRESULT AddSupportedProtocol(BSTR busCategoryId, BSTR busCategoryName) = 0;
    // Kept free for later use: E_NOTIMPL.
    virtual HRESULT Reserved1(BSTR first, BSTR second, BSTR third, BSTR fourth, BSTR fifth) = 0;
    virtual HRESULT Reserved2(BSTR first, BSTR second) = 0;

protected:
    ~IChannelConfiguration() = default;
};
ZX_COM_INTERFACE_ID(IChannelConfiguration, "{1FDCA682-BC31-4637-8A27-A7A143D008E4}");
