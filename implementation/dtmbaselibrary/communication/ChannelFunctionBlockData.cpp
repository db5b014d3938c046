// IFdtFunctionBlockData of the channel: no function-block data, answered where the DTM's state
// allows the call.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"

HRESULT CChannel::IsFunctionBlockDataSupported(BSTR /*argument*/, VARIANT_BOOL* result)
{
    // Neither the state check nor the log entry names a method.
    return RunFlagMethod(DtmCondition::FdtFunctionBlockData, "", result, [] {});
}

HRESULT CChannel::GetFunctionBlockData(BSTR /*argument*/, BSTR* documentText)
{
    if (documentText == nullptr)
        return E_POINTER;
    *documentText = nullptr;
    DTM_TRY
    {
        Status("").VerifyCondition(DtmCondition::FdtFunctionBlockData);
        *documentText = _bstr_t(ChannelTexts::EmptyFailSafeData).copy();
    }
    CHANNEL_CATCH_LOG("")
    return S_OK;
}
