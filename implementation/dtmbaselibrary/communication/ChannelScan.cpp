// IFdtChannelScan of the channel: the scan request and its cancellation go to the job handler.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"

HRESULT CChannel::ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::ChannelScanRequest, "CChannel::ScanRequest", result, [&](IJobHandlerBase& handler) {
        handler.ChannelScanRequest(invokeId, request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::CancelAction";
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::ChannelScanCancelAction);
        JobHandler(method).CancelAction(invokeId, result, jobHandlerArgument);
    }
    // The log entry names no method.
    CHANNEL_CATCH_LOG("")
    return S_OK;
}
