// IChannelConfiguration of the channel: the DTM's own view of its channel parameter document, id,
// tag, protection and supported protocols.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"

#include <utility>

namespace {

using namespace ChannelTexts;

// The communication type of the channel's own protocols.
constexpr LONG ProtocolUsageSupported = 0;

} // namespace

// The outcome is told by the result code: no id yet gives ClassNotInitialized, a protected channel
// ChannelProtected, and anything thrown InvalidXmlFormat. Nothing is changed in the first two
// cases.
HRESULT CChannel::SetParameterXML(BSTR documentText)
{
    // The id must come first because the repository keys contain it: for channel CH1 the tag is
    // kept under ChannelProperty::CH1::tag.
    if (channelId.length() == 0)
        return FrameworkErrorResult(FrameworkError::ClassNotInitialized);
    DTM_TRY
    {
        if (IsProtected())
            return FrameworkErrorResult(FrameworkError::ChannelProtected);
        msxml::XmlDocument document = ValidateChannelParameters(_bstr_t(documentText), false);
        // Stored first: a document whose properties cannot be stored leaves document and repository
        // as they were.
        SaveChannelProperties(document);
        parameterDocument = std::move(document);
        return S_OK;
    }
    // Every exception ends here, so a failure to store the properties is answered as
    // InvalidXmlFormat too; the log holds the real cause.
    CHANNEL_CATCH_LOG("CChannel::SetParameterXML")
    return FrameworkErrorResult(FrameworkError::InvalidXmlFormat);
}

// The document is refreshed before its text is taken. If that throws, the caller gets S_OK with a
// null text and must test the text as well as the result; GetChannelParameters relies on this and
// turns null into an empty text.
HRESULT CChannel::GetParameterXML(BSTR* documentText)
{
    if (documentText == nullptr)
        return E_POINTER;
    *documentText = nullptr;
    if (channelId.length() == 0)
        return FrameworkErrorResult(FrameworkError::ClassNotInitialized);
    DTM_TRY
    {
        RefreshParameterDocument();
        *documentText = ChannelSupport::XmlOf(parameterDocument).copy();
    }
    CHANNEL_CATCH_LOG("CChannel::GetParameterXML")
    return S_OK;
}

HRESULT CChannel::IsChannelProtected(VARIANT_BOOL* isProtected)
{
    static const char* const method = "CChannel::IsChannelProtected";
    if (isProtected == nullptr)
        return E_POINTER;
    *isProtected = VARIANT_FALSE;
    // The stored flag counts only for channels with the ChannelModeProcessValue bit; for others
    // the answer is VARIANT_FALSE without reading the repository.
    if ((properties & ChannelModeProcessValue) == 0)
        return S_OK;
    DTM_TRY
    {
        const _bstr_t stored(Repository(method).GetItem(MakePropertyKey(ProtectionKey)));
        if (CConversions::to_bool(stored))
            *isProtected = VARIANT_TRUE;
    }
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

// The value is a set of bits, tested with masks as in IsChannelProtected.
HRESULT CChannel::GetChannelProperties(long* value)
{
    if (value == nullptr)
        return E_POINTER;
    *value = properties;
    return S_OK;
}

HRESULT CChannel::GetChannelId(BSTR* id)
{
    if (id == nullptr)
        return E_POINTER;
    *id = channelId.copy();
    return S_OK;
}

// The id can be set once. After a first call with CH1, a second CH1 returns quietly, while ch1
// differs by case, is logged as a warning and is ignored; all three calls answer S_OK.
HRESULT CChannel::SetChannelId(BSTR id)
{
    static const char* const method = "CChannel::SetChannelId";
    const _bstr_t newId(id);
    if (CStringUtilities::IsEqual(newId, channelId, false))
        return S_OK;
    // The order matters: the id is written into the document and read back, so that channelId is
    // what the document holds, and only then can the protection check and the save build their
    // repository keys from it.
    DTM_TRY
    {
        if (channelId.length() != 0) {
            GetLogger().Log(LOG_LEVEL_WARNING, Component(), FormatLocation(CHANNEL_SITE(method)),
                            _bstr_t(ChannelIdAlreadySet), newId);
            return S_OK;
        }
        SetDocumentId(parameterDocument, newId);
        channelId = GetDocumentId(parameterDocument);
        // Properties a loaded data set already protects under this id stay as they are.
        if (!IsStoredAsProtected())
            SaveChannelProperties(parameterDocument);
    }
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

// The tag comes from the repository, not from the parameter document; a failed read is logged and
// leaves S_OK with a null text.
HRESULT CChannel::GetChannelTag(BSTR* tag)
{
    static const char* const method = "CChannel::GetChannelTag";
    if (tag == nullptr)
        return E_POINTER;
    *tag = nullptr;
    DTM_TRY
    {
        *tag = _bstr_t(Repository(method).GetItem(MakePropertyKey(TagKey))).copy();
    }
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

HRESULT CChannel::SetChannelTag(BSTR tag)
{
    static const char* const method = "CChannel::SetChannelTag";
    const _bstr_t newTag(tag);
    // Filled by the catch below. Success returns from inside the try, so the code after the catch
    // runs only when something was thrown.
    CBaseException refused;
    DTM_TRY
    {
        RefuseWhenProtected(method, newTag);
        if (CStringUtilities::Contains(newTag, _bstr_t("/")))
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::InvalidTagCharacter, newTag);
        Repository(method).SetItem(MakePropertyKey(TagKey), _variant_t(newTag));
        return S_OK;
    }
    CHANNEL_CATCH_KEEP(refused, method)
    LogException(Component(), refused);
    // Only the two refusals the caller can act on, a protected channel and a slash in the tag,
    // become result codes. Any other failure, such as one of the repository, is logged and
    // answered with S_OK.
    const auto error = refused.GetErrorId();
    if (error == FrameworkError::ChannelProtected || error == FrameworkError::InvalidTagCharacter)
        return FrameworkErrorResult(error);
    return S_OK;
}

HRESULT CChannel::GetSupportedProtocolsXML(BSTR* documentText)
{
    static const char* const method = "CChannel::GetSupportedProtocolsXML";
    if (documentText == nullptr)
        return E_POINTER;
    *documentText = nullptr;
    // Declared outside the try so that it outlives a failed validation: the document is then
    // logged as invalid but still handed to the caller.
    _bstr_t text;
    // The document starts with an empty list of bus categories, so ClassNotInitialized here means
    // that no protocol has been added yet.
    DTM_TRY
    {
        if (!XmlCall([&] { return protocolsDocument.selectSingleNode(BusCategoryQuery); }))
            return FrameworkErrorResult(FrameworkError::ClassNotInitialized);
        text = ChannelSupport::XmlOf(protocolsDocument);
        GetXMLLoader().Validate(FormatLocation(CHANNEL_SITE(method)), text, true);
    }
    CHANNEL_CATCH_LOG(method)
    if (text.length() != 0)
        *documentText = text.copy();
    return S_OK;
}

// Builds a bus category with its id and name, gives it one communication type entry and hangs it
// below the list of categories. The entry carries usage 0, the counterpart of the usage 1 that
// ValidateAddChild looks for in a child. An existing entry with the same id is not looked for.
HRESULT CChannel::AddSupportedProtocol(BSTR busCategoryId, BSTR busCategoryName)
{
    // The category joins the document in the last step, so a failure while it is being built
    // leaves the supported protocols as they were.
    DTM_TRY
    {
        msxml::XmlNode category = XmlCall([&] { return protocolsDocument.createElement(BusCategoryElement); });
        if (!category)
            return S_OK;
        CXMLUtilities::SetAttributeValue(category, _bstr_t(Self), _bstr_t(BusCategoryAttribute),
                                         _bstr_t(busCategoryId));
        CXMLUtilities::SetAttributeValue(category, _bstr_t(Self), _bstr_t(BusCategoryNameAttribute),
                                         _bstr_t(busCategoryName));
        msxml::XmlNode entry = XmlCall([&] { return protocolsDocument.createElement(CommunicationTypeEntryElement); });
        CXMLUtilities::SetAttributeValue(entry, _bstr_t(Self), _bstr_t(CommunicationTypeAttribute),
                                         ProtocolUsageToString(ProtocolUsageSupported));
        CXMLUtilities::AppendXmlChild(category, entry, false, true);
        const msxml::XmlNode categories =
            XmlCall([&] { return protocolsDocument.selectSingleNode(BusCategoriesQuery); });
        CXMLUtilities::AppendXmlChild(categories, category, false, false);
    }
    // The caller cannot tell from the result that the protocol was not added; only the log shows
    // it.
    CHANNEL_CATCH_LOG("CChannel::AddSupportedProtocol")
    return S_OK;
}
