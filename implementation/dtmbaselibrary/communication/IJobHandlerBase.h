#pragma once
// The job handler as the DTM's channel sees it: every communication request of an FDT caller, on
// the caller's thread, after the channel has checked it against the state machine. Requests answer
// at once whether they were taken; the answer itself comes later through the caller's events.
// `context` is the channel's job-handler argument, passed through and not interpreted.
#include "platform/com/WinTypes.h"

class IFdtCommunicationEvents;

class IJobHandlerBase {
public:
    virtual ~IJobHandlerBase() = default;
    virtual void CloseAllConnections(bool sendAbort) = 0;
    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                   VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) = 0;
    // The topology scan of IFdtChannelSubTopology: the text is the invoke id.
    virtual HRESULT ScanRequest(BSTR text, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT ChannelScanRequest(BSTR invokeId, BSTR scanRequest, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT Abort(BSTR abortRequest, long context) = 0;
    virtual HRESULT _SequenceBegin(BSTR text, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT _SequenceEnd(BSTR text, VARIANT_BOOL* result, long context) = 0;
    virtual HRESULT _SequenceStart(BSTR text, VARIANT_BOOL* result, long context) = 0;
};
