#pragma once
// Item-wise access to a device's data through its DTM. Requests are accepted at once and answered
// later through the frame's IDtmSingleDeviceDataAccessEvents, which the DTM asks of its container.
// Their interface ids are fixed by this system.
#include "platform/com/Proxy.h"

class IDtmSingleDeviceDataAccess : public IDispatch {
public:
    virtual HRESULT CancelRequest(BSTR invokeId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ItemListRequest(BSTR invokeId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ReadRequest(BSTR invokeId, BSTR itemSelection, VARIANT_BOOL* result) = 0;
    virtual HRESULT WriteRequest(BSTR invokeId, BSTR itemList, VARIANT_BOOL* result) = 0;

protected:
    ~IDtmSingleDeviceDataAccess() = default;
};
ZX_COM_INTERFACE_ID(IDtmSingleDeviceDataAccess, "{538DC8F5-7395-4F91-9A51-B1F93AEE6225}");

class IDtmSingleDeviceDataAccessEvents : public IDispatch {
public:
    virtual HRESULT OnItemListResponse(BSTR systemTag, BSTR invokeId, BSTR itemList) = 0;
    virtual HRESULT OnDeviceItemListChanged(BSTR systemTag) = 0;
    virtual HRESULT OnReadResponse(BSTR systemTag, BSTR invokeId, BSTR itemList) = 0;
    virtual HRESULT OnWriteResponse(BSTR systemTag, BSTR invokeId, BSTR itemList) = 0;

protected:
    ~IDtmSingleDeviceDataAccessEvents() = default;
};
ZX_COM_INTERFACE_ID(IDtmSingleDeviceDataAccessEvents, "{FB441CE8-D8C7-4038-92B8-1D63CCC06D4A}");

ZX_COM_PROXY_BEGIN(IDtmSingleDeviceDataAccess)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(CancelRequest, 2)
    ZX_COM_PROXY_METHOD(ItemListRequest, 2)
    ZX_COM_PROXY_METHOD(ReadRequest, 3)
    ZX_COM_PROXY_METHOD(WriteRequest, 3)
ZX_COM_PROXY_END(IDtmSingleDeviceDataAccess)

ZX_COM_PROXY_BEGIN(IDtmSingleDeviceDataAccessEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnItemListResponse, 3)
    ZX_COM_PROXY_METHOD(OnDeviceItemListChanged, 1)
    ZX_COM_PROXY_METHOD(OnReadResponse, 3)
    ZX_COM_PROXY_METHOD(OnWriteResponse, 3)
ZX_COM_PROXY_END(IDtmSingleDeviceDataAccessEvents)
