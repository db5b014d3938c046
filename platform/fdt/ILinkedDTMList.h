#pragma once
// The list of child DTMs linked below one of a DTM's channels, for outside clients: refreshed
// from the frame's topology, read by index from 0.
#include "platform/com/Proxy.h"

class ILinkedDTMList : public IDispatch {
public:
    virtual HRESULT Refresh(BSTR channelPath, BSTR busCategory) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT GetTag(LONG index, BSTR* tag) = 0;
    virtual HRESULT GetName(LONG index, BSTR* name) = 0;
    virtual HRESULT GetBusInformation(LONG index, BSTR* busInformation) = 0;
    virtual HRESULT SetBusInformation(LONG index, BSTR busInformation) = 0;
    virtual HRESULT GetCount(LONG* count) = 0;

protected:
    ~ILinkedDTMList() = default;
};
ZX_COM_INTERFACE_ID(ILinkedDTMList, "{626791C6-449D-4482-9F54-57A4778FEE40}");

ZX_COM_PROXY_BEGIN(ILinkedDTMList)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(Refresh, 2)
    ZX_COM_PROXY_METHOD(Clear, 0)
    ZX_COM_PROXY_METHOD(GetTag, 2)
    ZX_COM_PROXY_METHOD(GetName, 2)
    ZX_COM_PROXY_METHOD(GetBusInformation, 2)
    ZX_COM_PROXY_METHOD(SetBusInformation, 2)
    ZX_COM_PROXY_METHOD(GetCount, 1)
ZX_COM_PROXY_END(ILinkedDTMList)
