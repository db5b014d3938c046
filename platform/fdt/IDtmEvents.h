/*
 * Declares three callback interfaces that the frame implements and a DTM calls. Methods with a
 * systemTag say which DTM the event concerns, while those with an invokeId refer to one particular
 * invocation, so the two texts are not interchangeable. No method has an out parameter, so the
 * HRESULT is all the DTM gets back.
 */
#pragma once
// The frame's event interfaces that a DTM reports to: IDtmEvents (FDT 1.2), IDtmEvents2 (state
// transitions of an FDT 1.2.1 frame) and the FDT 1.2.1 scan events.
#include "platform/com/Proxy.h"

class IDtmEvents : public IDispatch {
public:
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) = 0;
    virtual HRESULT OnErrorMessage(BSTR systemTag, BSTR message) = 0;
    virtual HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) = 0;
    // VARIANT_TRUE is -1, not 1, so set success from the VARIANT constants and test it against
    // VARIANT_FALSE.
    virtual HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnApplicationClosed(BSTR invokeId) = 0;
    virtual HRESULT OnFunctionChanged(BSTR systemTag) = 0;
    virtual HRESULT OnChannelFunctionChanged(BSTR systemTag, BSTR channelPath) = 0;
    virtual HRESULT OnPrint(BSTR systemTag, BSTR functionCall) = 0;
    virtual HRESULT OnNavigation(BSTR systemTag, BSTR navigation) = 0;
    virtual HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) = 0;
    // Counterpart of IDtm::PrepareToRelease; the next event belongs to
    // PrepareToReleaseCommunication, and one does not stand in for the other.
    virtual HRESULT OnPreparedToRelease(BSTR systemTag) = 0;
    virtual HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) = 0;
    virtual HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnScanResponse(BSTR invokeId, BSTR response) = 0;

protected:
    // Protected and not virtual: nobody can delete the object through an interface pointer, so its
    // lifetime is governed by AddRef and Release.
    ~IDtmEvents() = default;
};
ZX_COM_INTERFACE_ID(IDtmEvents, "{F15BA42E-BBF1-42ED-8009-7F664A002CFB}");

// Not derived from IDtmEvents, so having that interface does not imply this one; a DTM queries for
// it and must cope with a refusal.
class IDtmEvents2 : public IDispatch {
public:
    // transition: a DtmStateTransition document.
    virtual HRESULT OnStateChanged(BSTR systemTag, BSTR transition) = 0;

protected:
    ~IDtmEvents2() = default;
};
ZX_COM_INTERFACE_ID(IDtmEvents2, "{494FFD2B-6E58-4E42-80DB-85EBDF6E2CF5}");

// Scan responses of an FDT 1.2.1 frame that are no TopologyScan document (scan identification).
class IDtmScanEvents : public IDispatch {
public:
    // Same signature as IDtmEvents::OnScanResponse: a class that inherits both and overrides it
    // once receives both kinds of call there and cannot tell them apart by interface.
    virtual HRESULT OnScanResponse(BSTR invokeId, BSTR response) = 0;

protected:
    ~IDtmScanEvents() = default;
};
ZX_COM_INTERFACE_ID(IDtmScanEvents, "{515590B9-5177-474A-9310-708A3E785B2B}");

// Entries stand in declaration order with their argument counts, for example 4 for OnProgress
// (systemTag, title, percent, show); a changed signature needs its entry changed too.
ZX_COM_PROXY_BEGIN(IDtmEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnParameterChanged, 2)
    ZX_COM_PROXY_METHOD(OnErrorMessage, 2)
    ZX_COM_PROXY_METHOD(OnProgress, 4)
    ZX_COM_PROXY_METHOD(OnUploadFinished, 2)
    ZX_COM_PROXY_METHOD(OnDownloadFinished, 2)
    ZX_COM_PROXY_METHOD(OnApplicationClosed, 1)
    ZX_COM_PROXY_METHOD(OnFunctionChanged, 1)
    ZX_COM_PROXY_METHOD(OnChannelFunctionChanged, 2)
    ZX_COM_PROXY_METHOD(OnPrint, 2)
    ZX_COM_PROXY_METHOD(OnNavigation, 2)
    ZX_COM_PROXY_METHOD(OnOnlineStateChanged, 2)
    ZX_COM_PROXY_METHOD(OnPreparedToRelease, 1)
    ZX_COM_PROXY_METHOD(OnPreparedToReleaseCommunication, 1)
    ZX_COM_PROXY_METHOD(OnInvokedFunctionFinished, 2)
    ZX_COM_PROXY_METHOD(OnScanResponse, 2)
ZX_COM_PROXY_END(IDtmEvents)

ZX_COM_PROXY_BEGIN(IDtmEvents2)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnStateChanged, 2)
ZX_COM_PROXY_END(IDtmEvents2)

ZX_COM_PROXY_BEGIN(IDtmScanEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnScanResponse, 2)
ZX_COM_PROXY_END(IDtmScanEvents)
