#pragma once
// The DTM's main FDT interface: its life cycle in the frame's project, its functions and its
// private dialogs. Every method answers through its out flag (VARIANT_TRUE: done).
#include "platform/fdt/IFdtCommunication.h"
#include "platform/fdt/IFdtContainer.h"

class IDtm : public IDispatch {
public:
    virtual HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) = 0;
    // deviceType: the DtmDeviceType document of the device type to create.
    virtual HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) = 0;
    // userInformation: the frame's user information document.
    virtual HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToDelete(VARIANT_BOOL* result) = 0;
    virtual HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) = 0;
    virtual HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) = 0;

protected:
    ~IDtm() = default;
};
ZX_COM_INTERFACE_ID(IDtm, "{036D1481-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IDtm)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(Environment, 3)
    ZX_COM_PROXY_METHOD(InitNew, 2)
    ZX_COM_PROXY_METHOD(Config, 2)
    ZX_COM_PROXY_METHOD(SetCommunication, 2)
    ZX_COM_PROXY_METHOD(PrepareToRelease, 1)
    ZX_COM_PROXY_METHOD(PrepareToReleaseCommunication, 1)
    ZX_COM_PROXY_METHOD(ReleaseCommunication, 1)
    ZX_COM_PROXY_METHOD(PrepareToDelete, 1)
    ZX_COM_PROXY_METHOD(SetLanguage, 2)
    ZX_COM_PROXY_METHOD(GetFunctions, 2)
    ZX_COM_PROXY_METHOD(InvokeFunctionRequest, 3)
    ZX_COM_PROXY_METHOD(PrivateDialogEnabled, 2)
ZX_COM_PROXY_END(IDtm)
