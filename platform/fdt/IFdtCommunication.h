/*
 * Declares both directions of a conversation over a channel: the caller issues requests on
 * IFdtCommunication and implements the event interfaces to receive the outcomes. The invokeId
 * given with a request pairs it with its response, so it has to be distinct among requests still
 * open. ConnectRequest comes first, as it alone hands over the events pointer that later responses
 * need.
 */
#pragma once
// Communication through a DTM's channel: requests go in through IFdtCommunication and are answered
// later, asynchronously, through the caller's IFdtCommunicationEvents (or, for a connect request
// with a parent document, IFdtCommunicationEvents2).
#include "platform/com/Proxy.h"

class IFdtCommunicationEvents : public IDispatch {
public:
    // Carries a communication reference instead of an invokeId, so it concerns a connection and
    // does not answer one particular request.
    virtual HRESULT OnAbort(BSTR communicationReference) = 0;
    virtual HRESULT OnConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) = 0;

protected:
    ~IFdtCommunicationEvents() = default;
};
ZX_COM_INTERFACE_ID(IFdtCommunicationEvents, "{036D1485-387B-11D4-86E1-00E0987270B9}");

// Covers the connect response only; aborts and the other responses stay with
// IFdtCommunicationEvents. ConnectRequest takes a pointer to that interface, so this one is
// reached from it through QueryInterface.
class IFdtCommunicationEvents2 : public IDispatch {
public:
    virtual HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentDocument, BSTR response) = 0;

protected:
    ~IFdtCommunicationEvents2() = default;
};
ZX_COM_INTERFACE_ID(IFdtCommunicationEvents2, "{7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D}");

class IFdtCommunication : public IDispatch {
public:
    virtual HRESULT Abort(BSTR abortRequest) = 0;
    // An implementer that keeps events beyond this call must AddRef it and Release it when
    // finished. The result flag speaks for the request only; the outcome of connecting arrives in
    // the response.
    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                   VARIANT_BOOL* result) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetSupportedProtocols(BSTR* protocols) = 0;
    // The three sequence methods take no invokeId and have no matching event, so the result flag
    // and the HRESULT are their direct answer.
    virtual HRESULT SequenceBegin(BSTR sequence, VARIANT_BOOL* result) = 0;
    virtual HRESULT SequenceStart(BSTR sequence, VARIANT_BOOL* result) = 0;
    virtual HRESULT SequenceEnd(BSTR sequence, VARIANT_BOOL* result) = 0;

protected:
    ~IFdtCommunication() = default;
};
ZX_COM_INTERFACE_ID(IFdtCommunication, "{039ECFC4-9CA8-44E6-944D-B37F288A34D8}");

// ConnectRequest counts 5: events, invokeId, protocolId, request and result.
ZX_COM_PROXY_BEGIN(IFdtCommunicationEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnAbort, 1)
    ZX_COM_PROXY_METHOD(OnConnectResponse, 2)
    ZX_COM_PROXY_METHOD(OnDisconnectResponse, 2)
    ZX_COM_PROXY_METHOD(OnTransactionResponse, 2)
ZX_COM_PROXY_END(IFdtCommunicationEvents)

ZX_COM_PROXY_BEGIN(IFdtCommunicationEvents2)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnConnectResponse2, 3)
ZX_COM_PROXY_END(IFdtCommunicationEvents2)

ZX_COM_PROXY_BEGIN(IFdtCommunication)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(Abort, 1)
    ZX_COM_PROXY_METHOD(ConnectRequest, 5)
    ZX_COM_PROXY_METHOD(DisconnectRequest, 3)
    ZX_COM_PROXY_METHOD(TransactionRequest, 3)
    ZX_COM_PROXY_METHOD(GetSupportedProtocols, 1)
    ZX_COM_PROXY_METHOD(SequenceBegin, 2)
    ZX_COM_PROXY_METHOD(SequenceStart, 2)
    ZX_COM_PROXY_METHOD(SequenceEnd, 2)
ZX_COM_PROXY_END(IFdtCommunication)
