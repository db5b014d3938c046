// IFdtChannel of the channel: its path below the DTM and the channel parameters the frame
// application reads and sets.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"

namespace {

using namespace ChannelTexts;

} // namespace

HRESULT CChannel::GetChannelPath(BSTR* path)
{
    static const char* const method = "CChannel::GetChannelPath";
    if (path == nullptr)
        return E_POINTER;
    *path = ChannelSupport::NewEmptyText();
    // The path is combined before the preset empty text is freed, so a refused state leaves the
    // caller a valid text. System tag DTM1 and channel CH1 give DTM1/CH1.
    DTM_TRY
    {
        IDTMStatus& status = Status(method);
        status.VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t combined = CombineWithSlash(status.GetSystemTag(), channelId);
        SysFreeString(*path);
        *path = combined.copy();
    }
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

// The device is asked first; its non-empty answer goes out as it is. With no callback or an empty
// answer, the channel's own document is used for an added protocol, and a fresh template for any
// other. Failures end as S_OK with an empty text.
HRESULT CChannel::GetChannelParameters(BSTR /*parameterPath*/, BSTR protocolId, BSTR* documentText)
{
    static const char* const method = "CChannel::GetChannelParameters";
    if (documentText == nullptr)
        return E_POINTER;
    _bstr_t result;
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t protocol(protocolId);
        if (channelCallback != nullptr)
            result = channelCallback->GetChannelParameters(channelId, protocol);
        if (CStringUtilities::IsEqual(result, _bstr_t(Unsupported), true)) {
            // Cleared so that the marker word itself is not returned. Being a branch of its own,
            // it also keeps the empty text from triggering the fallback below.
            result = _bstr_t();
        } else if (result.length() == 0) {
            if (IsProtocolSupported(protocol)) {
                // The result code is dropped: a channel without an id leaves the text empty, which
                // the end of the method turns into an empty answer.
                GetParameterXML(result.GetAddress());
            } else {
                // A separate document is filled here, so the channel's parameterDocument stays
                // untouched by a question about a protocol it does not have.
                const msxml::XmlDocument document = LoadParameterTemplate();
                RestoreChannelProperties(document, true);
                // The template brings the literal id CHANNEL_ID, which must give way to the
                // channel's own before the text goes out.
                SetDocumentId(document, channelId);
                GetLogger().Log(LOG_LEVEL_WARNING, Component(), FormatLocation(CHANNEL_SITE(method)),
                                _bstr_t(ProtocolNotAdded), protocol);
                result = ChannelSupport::XmlOf(document);
            }
        }
    }
    CHANNEL_CATCH_LOG(method)
    *documentText = result.length() != 0 ? result.copy() : ChannelSupport::NewEmptyText();
    return S_OK;
}

HRESULT CChannel::SetChannelParameters(BSTR /*parameterPath*/, BSTR protocolId, BSTR documentText,
                                       VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::SetChannelParameters";
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // Kept outside the try so that the unlock below runs after success and failure alike, but only
    // if the lock was obtained.
    bool locked = false;
    // The protection check precedes the lock, and every check of document, id, device and protocol
    // precedes the save, so a refused document leaves the stored properties alone. The id must
    // match by case as well: ch1 is refused by channel CH1. The flag turns true only after
    // publishing.
    DTM_TRY
    {
        IDTMBaseAccess& base = Base(method);
        base.GetStatus().VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t text(documentText);
        RefuseWhenProtected(method, text);
        locked = base.LockDataSetForChange();
        if (!locked)
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::DataSetCannotBeLocked,
                                 _bstr_t());
        const msxml::XmlDocument document = ValidateChannelParameters(text, true);
        if (!CStringUtilities::IsEqual(GetDocumentId(document), channelId, false))
            throw CBaseException(FormatLocation(CHANNEL_SITE("CChannel::ValidateChannelParameters")),
                                 FrameworkError::InvalidXmlFormat, text);
        const _bstr_t protocol(protocolId);
        if (channelCallback != nullptr && !channelCallback->ValidateChannelParameters(channelId, protocol, text))
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)),
                                 FrameworkError::ChannelParametersNotAccepted, channelId);
        if (!IsProtocolSupported(protocol))
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ProtocolNotSupported, protocol);
        SaveChannelProperties(document);
        base.LockPublishUnlockSequence();
        *result = VARIANT_TRUE;
    }
    CHANNEL_CATCH_LOG(method)
    if (locked) {
        // A guard of its own, because the first try is over: a failing unlock is logged and does
        // not change the flag already set.
        DTM_TRY { dtmBase->UnlockDataSetAfterChange(); }
        CHANNEL_CATCH_LOG(method)
    }
    // Reached also when the DTM base could not be obtained, hence the null test.
    if (*result != VARIANT_TRUE && dtmBase != nullptr) {
        // Never thrown; it only supplies the description. The user side gets this one general
        // message for every cause, and the specific one is in the log.
        const CBaseException refused(_bstr_t(), FrameworkError::ChannelParametersNotAccepted, _bstr_t());
        dtmBase->GetNotification().SignalError(refused.GetDescription());
    }
    return S_OK;
}
