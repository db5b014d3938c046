#pragma once
// The channel interfaces through which the frame manages the DTMs below a channel and asks for bus
// scans, and the function-block data of a channel.
#include "platform/com/Proxy.h"

class IFdtChannelSubTopology : public IDispatch {
public:
    virtual HRESULT ScanRequest(BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT OnAddChild(BSTR childSystemTag) = 0;
    virtual HRESULT OnRemoveChild(BSTR childSystemTag) = 0;

protected:
    ~IFdtChannelSubTopology() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannelSubTopology, "{036D1484-387B-11D4-86E1-00E0987270B9}");

class IFdtChannelSubTopology2 : public IDispatch {
public:
    // deviceList: a DTM device list document; result: the list as the DTM applied it.
    virtual HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* result) = 0;

protected:
    ~IFdtChannelSubTopology2() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannelSubTopology2, "{6359FBF1-D373-4202-90E8-E696C37739D4}");

class IFdtChannelScan : public IDispatch {
public:
    virtual HRESULT ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) = 0;

protected:
    ~IFdtChannelScan() = default;
};
ZX_COM_INTERFACE_ID(IFdtChannelScan, "{64A4310D-F9EE-411D-B4F9-51D3360DF359}");

// Function-block data: this system's channels answer both methods with fixed values, and neither
// looks at its first argument.
class IFdtFunctionBlockData : public IDispatch {
public:
    virtual HRESULT IsFunctionBlockDataSupported(BSTR argument, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFunctionBlockData(BSTR argument, BSTR* document) = 0;

protected:
    ~IFdtFunctionBlockData() = default;
};
ZX_COM_INTERFACE_ID(IFdtFunctionBlockData, "{036D1475-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IFdtChannelSubTopology)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(ScanRequest, 2)
    ZX_COM_PROXY_METHOD(ValidateAddChild, 2)
    ZX_COM_PROXY_METHOD(ValidateRemoveChild, 2)
    ZX_COM_PROXY_METHOD(OnAddChild, 1)
    ZX_COM_PROXY_METHOD(OnRemoveChild, 1)
ZX_COM_PROXY_END(IFdtChannelSubTopology)

ZX_COM_PROXY_BEGIN(IFdtChannelSubTopology2)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(SetChildrenAddresses, 2)
ZX_COM_PROXY_END(IFdtChannelSubTopology2)

ZX_COM_PROXY_BEGIN(IFdtChannelScan)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(ScanRequest, 3)
    ZX_COM_PROXY_METHOD(CancelAction, 2)
ZX_COM_PROXY_END(IFdtChannelScan)

ZX_COM_PROXY_BEGIN(IFdtFunctionBlockData)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(IsFunctionBlockDataSupported, 2)
    ZX_COM_PROXY_METHOD(GetFunctionBlockData, 2)
ZX_COM_PROXY_END(IFdtFunctionBlockData)
