#pragma once
// A DTM's channels: IDtmChannel hands the frame the channel collection, a collection object of the
// framework's satellite server (the channel dictionary) with a count and the channels by index
// counted from 1 or by name; the DTM fills it through the dictionary's editing interface.
#include "platform/fdt/IFdtChannel.h"

class IFdtChannelCollection : public IDispatch {
public:
    virtual HRESULT GetCount(LONG* count) = 0;
    // index: VT_I4 (or another number type) counted from 1, or VT_BSTR with the channel's name.
    virtual HRESULT Item(VARIANT index, IFdtChannel** channel) = 0;

protected:
    ~IFdtChannelCollection() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannelCollection, "{E4F31A10-45BF-11D4-BBB3-0060080993FF}");

class IFdtChannelCollectionEdit : public IUnknown {
public:
    // A name already present is replaced.
    virtual HRESULT Add(BSTR name, IFdtChannel* channel) = 0;
    virtual HRESULT RemoveAll() = 0;

protected:
    ~IFdtChannelCollectionEdit() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannelCollectionEdit, "{230EF792-64B5-4769-8777-704D4C9E8265}");

class IDtmChannel : public IDispatch {
public:
    virtual HRESULT GetChannels(IFdtChannelCollection** channels) = 0;

protected:
    ~IDtmChannel() = default;
};
ZX_COM_INTERFACE_ID(IDtmChannel, "{036D1489-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IFdtChannelCollection)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetCount, 1)
    ZX_COM_PROXY_METHOD(Item, 2)
ZX_COM_PROXY_END(IFdtChannelCollection)

ZX_COM_PROXY_BEGIN(IFdtChannelCollectionEdit)
    ZX_COM_PROXY_METHOD(Add, 2)
    ZX_COM_PROXY_METHOD(RemoveAll, 0)
ZX_COM_PROXY_END(IFdtChannelCollectionEdit)

ZX_COM_PROXY_BEGIN(IDtmChannel)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetChannels, 1)
ZX_COM_PROXY_END(IDtmChannel)
