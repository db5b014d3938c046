// IFdtCommunication of the channel: each request is checked against the DTM's state and handed to
// the job handler unchanged, with the job-handler argument last.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"

// Each request passes the DTM's state check first and then goes to the job handler, which gets
// jobHandlerArgument last and writes the caller's result flag itself. The requests with a flag run
// through HandOver, which refuses a null flag with E_POINTER, clears it and logs whatever is
// thrown, so a refused request reaches the caller as S_OK with VARIANT_FALSE. Abort has no flag
// and GetSupportedProtocols answers from the channel's own document, so both carry their own
// DTM_TRY.
HRESULT CChannel::Abort(BSTR abortRequest)
{
    static const char* const method = "CChannel::Abort";
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::Abort);
        JobHandler(method).Abort(abortRequest, jobHandlerArgument);
    }
    // With no out argument, the log is the only place where a refused or failed abort shows; the
    // caller gets S_OK either way.
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

HRESULT CChannel::ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                 VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ConnectRequest";
    return HandOver(DtmCondition::ConnectRequest, method, result, [&](IJobHandlerBase& handler) {
        const _bstr_t protocol(protocolId);
        // This runs after the state check and after the job handler was fetched. The throw keeps
        // the request from the handler and ends in the log, with the flag still VARIANT_FALSE.
        if (!IsProtocolSupported(protocol))
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ProtocolNotSupported, protocol);
        handler.ConnectRequest(events, invokeId, protocolId, request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::DisconnectRequest, "CChannel::DisconnectRequest", result, [&](IJobHandlerBase& handler) {
        handler.DisconnectRequest(invokeId, request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::TransactionRequest, "CChannel::TransactionRequest", result, [&](IJobHandlerBase& handler) {
        handler.TransactionRequest(invokeId, request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::GetSupportedProtocols(BSTR* protocols)
{
    static const char* const method = "CChannel::GetSupportedProtocols";
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = nullptr;
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::GetSupportedProtocols);
        GetSupportedProtocolsXML(protocols);
    }
    // The return value of GetSupportedProtocolsXML is dropped on purpose of the null test below: a
    // refused state, a logged failure and a channel without protocols all end as S_OK with an
    // empty text, never a null one.
    CHANNEL_CATCH_LOG(method)
    if (*protocols == nullptr)
        *protocols = ChannelSupport::NewEmptyText();
    return S_OK;
}

// None of the three sequence methods notes that a sequence is open; each has its own state
// condition, and the order of the calls is left to that check and to the job handler.
HRESULT CChannel::SequenceBegin(BSTR sequence, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::SequenceBegin, "CChannel::SequenceBegin", result, [&](IJobHandlerBase& handler) {
        handler._SequenceBegin(sequence, result, jobHandlerArgument);
    });
}

HRESULT CChannel::SequenceStart(BSTR sequence, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::SequenceStart, "CChannel::SequenceStart", result, [&](IJobHandlerBase& handler) {
        handler._SequenceStart(sequence, result, jobHandlerArgument);
    });
}

HRESULT CChannel::SequenceEnd(BSTR sequence, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::SequenceEnd, "CChannel::SequenceEnd", result, [&](IJobHandlerBase& handler) {
        handler._SequenceEnd(sequence, result, jobHandlerArgument);
    });
}
