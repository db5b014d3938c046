#pragma once
// Services a frame offers beside its container: the project topology, opening and closing user
// interfaces of a DTM, and user dialogs. Their interface ids are fixed by this system.
#include "platform/com/Proxy.h"

class IFdtTopology : public IDispatch {
public:
    // childNodes: the topology below the channel, one DtmSystemTag element per child.
    virtual HRESULT GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) = 0;
    virtual HRESULT CreateChild(BSTR description, BSTR channelPath, BSTR* childSystemTag) = 0;
    virtual HRESULT DeleteChild(BSTR childSystemTag, BSTR channelPath, VARIANT_BOOL* deleted) = 0;
    virtual HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) = 0;
    virtual HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) = 0;

protected:
    ~IFdtTopology() = default;
};
ZX_COM_INTERFACE_ID(IFdtTopology, "{7FB081C3-E4E0-4AF0-AD75-DEE5B2D195E7}");

class IFdtActiveX : public IDispatch {
public:
    virtual HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* accepted) = 0;

protected:
    ~IFdtActiveX() = default;
};
ZX_COM_INTERFACE_ID(IFdtActiveX, "{79C3C905-8669-440D-BFE8-B8B715E7F2DF}");

class IFdtDialog : public IDispatch {
public:
    // userMessage: an FDTUserMessage document; answer: the user's answer.
    virtual HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) = 0;

protected:
    ~IFdtDialog() = default;
};
ZX_COM_INTERFACE_ID(IFdtDialog, "{221F5667-7536-46BE-BF95-83191AF02CBD}");

ZX_COM_PROXY_BEGIN(IFdtTopology)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetChildNodes, 3)
    ZX_COM_PROXY_METHOD(CreateChild, 3)
    ZX_COM_PROXY_METHOD(DeleteChild, 3)
    ZX_COM_PROXY_METHOD(GetDtmForSystemTag, 2)
    ZX_COM_PROXY_METHOD(ReleaseDtmForSystemTag, 2)
ZX_COM_PROXY_END(IFdtTopology)

ZX_COM_PROXY_BEGIN(IFdtActiveX)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OpenActiveXControlRequest, 3)
    ZX_COM_PROXY_METHOD(CloseActiveXControlRequest, 2)
ZX_COM_PROXY_END(IFdtActiveX)

ZX_COM_PROXY_BEGIN(IFdtDialog)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(UserDialog, 3)
ZX_COM_PROXY_END(IFdtDialog)
