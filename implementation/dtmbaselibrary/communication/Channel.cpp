#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/communication/ChannelTexts.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlNodeList.h"

#include <stdexcept>
#include <utility>

namespace {

using namespace ChannelTexts;

constexpr long CommunicationOrModuleSlot = ChannelModeCommunication | ChannelModeModuleSlot;

// The communication type a child's bus category must have (when it names one).
constexpr LONG ProtocolUsageRequired = 1;
// The communication type of the channel's own protocols.
constexpr LONG ProtocolUsageSupported = 0;

// A text the caller frees; an empty text, not a null one.
BSTR NewEmptyText()
{
    return SysAllocString(u"");
}

_bstr_t ValueOf(const msxml::XmlDocument& document, const char* xpath)
{
    return CXMLUtilities::GetNodeValue(document.asNode(), _bstr_t(xpath), false);
}

void SetValueOf(const msxml::XmlDocument& document, const char* xpath, const _bstr_t& value)
{
    CXMLUtilities::SetNodeValueByXPath(document.asNode(), _bstr_t(xpath), value);
}

_bstr_t XmlOf(const msxml::XmlDocument& document)
{
    return XmlCall([&] { return _bstr_t(document.xml16()); });
}

} // namespace

com::ComPtr<IFdtChannel> CChannel::Create(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                                          CChannelCallbackBase* channelCallback, long jobHandlerArgument)
{
    com::ComPtr<IFdtChannel> channel;
    const HRESULT hr = com::createObject<CChannel>(com::uuidOf<IFdtChannel>(), channel.putVoid());
    if (hr == E_OUTOFMEMORY)
        return nullptr;
    if (hr != E_NOINTERFACE)
        com::check(hr);
    if (channel)
        static_cast<CChannel*>(channel.get())->Initialize(properties, dtmBase, jobHandler, channelCallback,
                                                          jobHandlerArgument);
    return channel;
}

CChannel::CChannel() = default;

CChannel::~CChannel() = default;

HRESULT CChannel::FinalConstruct()
{
    try {
        parameterDocument = LoadParameterTemplate();
        protocolsDocument = GetXMLLoader().LoadFromString(_bstr_t(ProtocolsTemplate), false, GetNullNamespaceManager());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return parameterDocument && protocolsDocument ? S_OK : E_OUTOFMEMORY;
}

void CChannel::Initialize(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                          CChannelCallbackBase* channelCallback, long jobHandlerArgument)
{
    this->properties = properties;
    this->dtmBase = dtmBase;
    this->jobHandler = jobHandler;
    this->channelCallback = channelCallback;
    this->jobHandlerArgument = jobHandlerArgument;
}

HRESULT CChannel::QueryChannelInterface(REFIID iid, void** object)
{
    long modes = 0;
    GetChannelProperties(&modes);
    IUnknown* found = nullptr;
    bool offered = false;
    if (iid == com::uuidOf<IFdtCommunication>()) {
        offered = (modes & CommunicationOrModuleSlot) != 0;
        found = static_cast<IFdtCommunication*>(this);
    } else if (iid == com::uuidOf<IFdtChannelScan>()) {
        offered = (modes & ChannelModeCommunication) != 0;
        found = static_cast<IFdtChannelScan*>(this);
    } else if (iid == com::uuidOf<IFdtChannelSubTopology>()) {
        offered = (modes & ChannelModeCommunication) != 0;
        found = static_cast<IFdtChannelSubTopology*>(this);
    } else if (iid == com::uuidOf<IFdtChannelSubTopology2>()) {
        offered = (modes & ChannelModeCommunication) != 0;
        found = static_cast<IFdtChannelSubTopology2*>(this);
    } else if (iid == com::uuidOf<IFdtFunctionBlockData>()) {
        offered = (modes & CommunicationOrModuleSlot) != 0;
        found = static_cast<IFdtFunctionBlockData*>(this);
    } else {
        return S_FALSE;
    }
    if (!offered) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    found->AddRef();
    *object = found;
    return S_OK;
}

// --- collaborators ---------------------------------------------------------------------------

IDTMBaseAccess& CChannel::Base(const char* method) const
{
    if (dtmBase == nullptr)
        throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    return *dtmBase;
}

IDTMStatus& CChannel::Status(const char* method) const
{
    return Base(method).GetStatus();
}

IRepository& CChannel::Repository(const char* method) const
{
    return Base(method).GetDataSetRepository();
}

IJobHandlerBase& CChannel::JobHandler(const char* method) const
{
    if (jobHandler == nullptr)
        throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    return *jobHandler;
}

_bstr_t CChannel::Component() const noexcept
{
    try {
        return dtmBase != nullptr ? dtmBase->GetStatus().GetTag() : _bstr_t();
    } catch (...) {
        return _bstr_t();
    }
}

void CChannel::RefuseWhenProtected(const char* method, const _bstr_t& text)
{
    if (IsProtected())
        throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ChannelProtected, text);
}

// --- documents -------------------------------------------------------------------------------

msxml::XmlDocument CChannel::LoadParameterTemplate()
{
    return GetXMLLoader().LoadFromString(_bstr_t(ParameterTemplate), false, GetNullNamespaceManager());
}

_bstr_t CChannel::MakePropertyKey(const char* name) const
{
    return _bstr_t(KeyPrefix) + channelId + KeySeparator + name;
}

_bstr_t CChannel::GetDocumentId(const msxml::XmlDocument& document) { return ValueOf(document, IdXPath); }
_bstr_t CChannel::GetDocumentTag(const msxml::XmlDocument& document) { return ValueOf(document, TagXPath); }
_bstr_t CChannel::GetDocumentProtection(const msxml::XmlDocument& document)
{
    return ValueOf(document, ProtectionXPath);
}
_bstr_t CChannel::GetDocumentFrameApplicationTag(const msxml::XmlDocument& document)
{
    return ValueOf(document, FrameApplicationTagXPath);
}
void CChannel::SetDocumentId(const msxml::XmlDocument& document, const _bstr_t& value)
{
    SetValueOf(document, IdXPath, value);
}
void CChannel::SetDocumentTag(const msxml::XmlDocument& document, const _bstr_t& value)
{
    SetValueOf(document, TagXPath, value);
}
void CChannel::SetDocumentProtection(const msxml::XmlDocument& document, const _bstr_t& value)
{
    SetValueOf(document, ProtectionXPath, value);
}
void CChannel::SetDocumentFrameApplicationTag(const msxml::XmlDocument& document, const _bstr_t& value)
{
    SetValueOf(document, FrameApplicationTagXPath, value);
}

msxml::XmlDocument CChannel::ValidateChannelParameters(const _bstr_t& text, bool validate)
{
    static const char* const method = "CChannel::ValidateChannelParameters";
    msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, validate, GetNullNamespaceManager());
    if (!document)
        throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::InvalidXmlFormat, text);
    const _bstr_t tag = GetDocumentTag(document);
    if (CStringUtilities::Contains(tag, _bstr_t("/")))
        throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::InvalidTagCharacter, tag);
    return document;
}

void CChannel::SaveChannelProperties(const msxml::XmlDocument& document)
{
    if (!parameterDocument)
        return;
    Properties values;
    values.tag = GetDocumentTag(document);
    values.processValue = (properties & ChannelModeProcessValue) != 0;
    if (values.processValue) {
        const _bstr_t protection = GetDocumentProtection(document);
        const bool isProtected = protection.length() != 0 && CConversions::to_bool(protection);
        values.protection = _bstr_t(isProtected ? Protected : NotProtected);
        values.frameApplicationTag = GetDocumentFrameApplicationTag(document);
    }

    IRepository& repository = Repository("CChannel::SaveChannelProperties");
    repository.SetItem(MakePropertyKey(TagKey), _variant_t(values.tag));
    if (values.processValue) {
        repository.SetItem(MakePropertyKey(ProtectionKey), _variant_t(values.protection));
        if (values.frameApplicationTag.length() != 0)
            repository.SetItem(MakePropertyKey(FrameApplicationTagKey), _variant_t(values.frameApplicationTag));
    }
}

void CChannel::RestoreChannelProperties(const msxml::XmlDocument& document, bool tagOnly)
{
    IRepository& repository = Repository("CChannel::RestoreChannelProperties");
    SetDocumentTag(document, _bstr_t(repository.GetItem(MakePropertyKey(TagKey))));
    if (tagOnly || (properties & ChannelModeProcessValue) == 0)
        return;
    try {
        SetDocumentProtection(document, _bstr_t(repository.GetItem(MakePropertyKey(ProtectionKey))));
    } catch (const std::runtime_error&) {
        // Nothing stored yet.
    }
    try {
        SetDocumentFrameApplicationTag(document, _bstr_t(repository.GetItem(MakePropertyKey(FrameApplicationTagKey))));
    } catch (const std::runtime_error&) {
        // Nothing stored yet.
    }
}

void CChannel::RefreshParameterDocument()
{
    if (!parameterDocument)
        return;
    SetDocumentId(parameterDocument, channelId);
    RestoreChannelProperties(parameterDocument, false);
}

bool CChannel::IsProtected()
{
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    IsChannelProtected(&isProtected);
    return isProtected == VARIANT_TRUE;
}

bool CChannel::IsStoredAsProtected()
{
    if ((properties & ChannelModeProcessValue) == 0)
        return false;
    try {
        return CConversions::to_bool(
            _bstr_t(Repository("CChannel::IsStoredAsProtected").GetItem(MakePropertyKey(ProtectionKey))));
    } catch (const std::runtime_error&) {
        return false; // nothing stored for this id yet
    }
}

bool CChannel::IsProtocolSupported(const _bstr_t& protocolId)
{
    _bstr_t text;
    GetSupportedProtocolsXML(text.GetAddress());
    if (text.length() == 0)
        return false;
    const msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, true, GetNullNamespaceManager());
    const msxml::XmlNodeList categories = XmlCall([&] { return document.selectNodes(BusCategoryAttributeQuery); });
    for (msxml::XmlNode category : categories) {
        const _bstr_t value(XmlCall([&] { return category.nodeValue16(); }).value_or(u""));
        if (CStringUtilities::IsEqual(value, protocolId, true))
            return true;
    }
    return false;
}

// --- IChannelConfiguration -------------------------------------------------------------------

HRESULT CChannel::SetParameterXML(BSTR documentText)
{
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
    DTM_CATCH_LOG(Component(), "CChannel::SetParameterXML")
    return FrameworkErrorResult(FrameworkError::InvalidXmlFormat);
}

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
        *documentText = XmlOf(parameterDocument).copy();
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetParameterXML")
    return S_OK;
}

HRESULT CChannel::IsChannelProtected(VARIANT_BOOL* isProtected)
{
    if (isProtected == nullptr)
        return E_POINTER;
    *isProtected = VARIANT_FALSE;
    if ((properties & ChannelModeProcessValue) == 0)
        return S_OK;
    DTM_TRY
    {
        const _bstr_t stored(Repository("CChannel::IsChannelProtected").GetItem(MakePropertyKey(ProtectionKey)));
        if (CConversions::to_bool(stored))
            *isProtected = VARIANT_TRUE;
    }
    DTM_CATCH_LOG(Component(), "CChannel::IsChannelProtected")
    return S_OK;
}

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

HRESULT CChannel::SetChannelId(BSTR id)
{
    const _bstr_t newId(id);
    if (CStringUtilities::IsEqual(newId, channelId, false))
        return S_OK;
    DTM_TRY
    {
        if (channelId.length() != 0) {
            GetLogger().Log(LOG_LEVEL_WARNING, Component(), FormatLocation(DTM_CALL_SITE("CChannel::SetChannelId")),
                            _bstr_t(ChannelIdAlreadySet), newId);
            return S_OK;
        }
        SetDocumentId(parameterDocument, newId);
        channelId = GetDocumentId(parameterDocument);
        // Properties a loaded data set already protects under this id stay as they are.
        if (!IsStoredAsProtected())
            SaveChannelProperties(parameterDocument);
    }
    DTM_CATCH_LOG(Component(), "CChannel::SetChannelId")
    return S_OK;
}

HRESULT CChannel::GetChannelTag(BSTR* tag)
{
    if (tag == nullptr)
        return E_POINTER;
    *tag = nullptr;
    DTM_TRY
    {
        *tag = _bstr_t(Repository("CChannel::GetChannelTag").GetItem(MakePropertyKey(TagKey))).copy();
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetChannelTag")
    return S_OK;
}

HRESULT CChannel::SetChannelTag(BSTR tag)
{
    static const char* const method = "CChannel::SetChannelTag";
    const _bstr_t newTag(tag);
    CBaseException refused;
    DTM_TRY
    {
        RefuseWhenProtected(method, newTag);
        if (CStringUtilities::Contains(newTag, _bstr_t("/")))
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::InvalidTagCharacter,
                                 newTag);
        Repository(method).SetItem(MakePropertyKey(TagKey), _variant_t(newTag));
        return S_OK;
    }
    DTM_CATCH_KEEP(refused, method)
    LogException(Component(), refused);
    const auto error = refused.GetErrorId();
    if (error == FrameworkError::ChannelProtected || error == FrameworkError::InvalidTagCharacter)
        return FrameworkErrorResult(error);
    return S_OK;
}

HRESULT CChannel::GetSupportedProtocolsXML(BSTR* documentText)
{
    if (documentText == nullptr)
        return E_POINTER;
    *documentText = nullptr;
    _bstr_t text;
    DTM_TRY
    {
        if (!XmlCall([&] { return protocolsDocument.selectSingleNode(BusCategoryQuery); }))
            return FrameworkErrorResult(FrameworkError::ClassNotInitialized);
        text = XmlOf(protocolsDocument);
        GetXMLLoader().Validate(DTM_LOCATION("CChannel::GetSupportedProtocolsXML"), text, true);
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetSupportedProtocolsXML")
    if (text.length() != 0)
        *documentText = text.copy();
    return S_OK;
}

HRESULT CChannel::AddSupportedProtocol(BSTR busCategoryId, BSTR busCategoryName)
{
    DTM_TRY
    {
        msxml::XmlNode category = XmlCall([&] { return protocolsDocument.createElement(BusCategoryElement); });
        if (!category)
            return S_OK;
        CXMLUtilities::SetAttributeValue(category, _bstr_t(Self), _bstr_t(BusCategoryAttribute), _bstr_t(busCategoryId));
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
    DTM_CATCH_LOG(Component(), "CChannel::AddSupportedProtocol")
    return S_OK;
}

// --- IFdtChannel -----------------------------------------------------------------------------

HRESULT CChannel::GetChannelPath(BSTR* path)
{
    if (path == nullptr)
        return E_POINTER;
    *path = NewEmptyText();
    DTM_TRY
    {
        IDTMStatus& status = Status("CChannel::GetChannelPath");
        status.VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t combined = CombineWithSlash(status.GetSystemTag(), channelId);
        SysFreeString(*path);
        *path = combined.copy();
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetChannelPath")
    return S_OK;
}

HRESULT CChannel::GetChannelParameters(BSTR /*parameterPath*/, BSTR protocolId, BSTR* documentText)
{
    if (documentText == nullptr)
        return E_POINTER;
    _bstr_t result;
    DTM_TRY
    {
        Status("CChannel::GetChannelParameters").VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t protocol(protocolId);
        if (channelCallback != nullptr)
            result = channelCallback->GetChannelParameters(channelId, protocol);
        if (CStringUtilities::IsEqual(result, _bstr_t(Unsupported), true)) {
            result = _bstr_t();
        } else if (result.length() == 0) {
            if (IsProtocolSupported(protocol)) {
                GetParameterXML(result.GetAddress());
            } else {
                const msxml::XmlDocument document = LoadParameterTemplate();
                RestoreChannelProperties(document, true);
                SetDocumentId(document, channelId);
                GetLogger().Log(LOG_LEVEL_WARNING, Component(),
                                FormatLocation(DTM_CALL_SITE("CChannel::GetChannelParameters")),
                                _bstr_t(ProtocolNotAdded), protocol);
                result = XmlOf(document);
            }
        }
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetChannelParameters")
    *documentText = result.length() != 0 ? result.copy() : NewEmptyText();
    return S_OK;
}

HRESULT CChannel::SetChannelParameters(BSTR /*parameterPath*/, BSTR protocolId, BSTR documentText,
                                       VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::SetChannelParameters";
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    bool locked = false;
    DTM_TRY
    {
        IDTMBaseAccess& base = Base(method);
        base.GetStatus().VerifyCondition(DtmCondition::FdtChannel);
        const _bstr_t text(documentText);
        RefuseWhenProtected(method, text);
        locked = base.LockDataSetForChange();
        if (!locked)
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::DataSetCannotBeLocked,
                                 _bstr_t());
        const msxml::XmlDocument document = ValidateChannelParameters(text, true);
        if (!CStringUtilities::IsEqual(GetDocumentId(document), channelId, false))
            throw CBaseException(FormatLocation(CallSite{"CChannel::ValidateChannelParameters", File, __LINE__}),
                                 FrameworkError::InvalidXmlFormat, text);
        const _bstr_t protocol(protocolId);
        if (channelCallback != nullptr && !channelCallback->ValidateChannelParameters(channelId, protocol, text))
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}),
                                 FrameworkError::ChannelParametersNotAccepted, channelId);
        if (!IsProtocolSupported(protocol))
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ProtocolNotSupported,
                                 protocol);
        SaveChannelProperties(document);
        base.LockPublishUnlockSequence();
        *result = VARIANT_TRUE;
    }
    DTM_CATCH_LOG(Component(), method)
    if (locked) {
        DTM_TRY { dtmBase->UnlockDataSetAfterChange(); }
        DTM_CATCH_LOG(Component(), method)
    }
    if (*result != VARIANT_TRUE && dtmBase != nullptr) {
        const CBaseException refused(_bstr_t(), FrameworkError::ChannelParametersNotAccepted, _bstr_t());
        dtmBase->GetNotification().SignalError(refused.GetDescription());
    }
    return S_OK;
}

// --- IFdtCommunication -----------------------------------------------------------------------

template <class Request>
HRESULT CChannel::HandOver(long conditionId, const char* method, VARIANT_BOOL* result, Request&& request)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        Status(method).VerifyCondition(conditionId);
        std::forward<Request>(request)(JobHandler(method));
    }
    DTM_CATCH_LOG(Component(), method)
    return S_OK;
}

HRESULT CChannel::Abort(BSTR abortRequest)
{
    static const char* const method = "CChannel::Abort";
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::Abort);
        JobHandler(method).Abort(abortRequest, jobHandlerArgument);
    }
    DTM_CATCH_LOG(Component(), method)
    return S_OK;
}

HRESULT CChannel::ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                 VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ConnectRequest";
    return HandOver(DtmCondition::ConnectRequest, method, result, [&](IJobHandlerBase& handler) {
        const _bstr_t protocol(protocolId);
        if (!IsProtocolSupported(protocol))
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ProtocolNotSupported,
                                 protocol);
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
    if (protocols == nullptr)
        return E_POINTER;
    *protocols = nullptr;
    DTM_TRY
    {
        Status("CChannel::GetSupportedProtocols").VerifyCondition(DtmCondition::GetSupportedProtocols);
        GetSupportedProtocolsXML(protocols);
    }
    DTM_CATCH_LOG(Component(), "CChannel::GetSupportedProtocols")
    if (*protocols == nullptr)
        *protocols = NewEmptyText();
    return S_OK;
}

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

// --- IFdtChannelSubTopology, IFdtChannelSubTopology2, IFdtChannelScan ------------------------

HRESULT CChannel::ScanRequest(BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::SubTopologyScanRequest, "CChannel::ScanRequest", result, [&](IJobHandlerBase& handler) {
        handler.ScanRequest(request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::ChannelScanRequest, "CChannel::ScanRequest", result, [&](IJobHandlerBase& handler) {
        handler.ChannelScanRequest(invokeId, request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        Status("CChannel::CancelAction").VerifyCondition(DtmCondition::ChannelScanCancelAction);
        JobHandler("CChannel::CancelAction").CancelAction(invokeId, result, jobHandlerArgument);
    }
    DTM_CATCH_LOG(Component(), "")
    return S_OK;
}

HRESULT CChannel::ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ValidateAddChild";
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        IDTMBaseAccess& base = Base(method);
        base.GetStatus().VerifyCondition(DtmCondition::ValidateAddChild);
        CDTMProxy child(&base.GetContainerServices(), _bstr_t(childSystemTag));
        child.LoadDTM();
        CDTMParameterDocumentImpl parameters;
        parameters.Initialize(nullptr, _bstr_t());
        child.GetBusInformation(parameters);
        const msxml::XmlDocument document = parameters.GetDocument();
        bool supported = false;
        if (document) {
            const msxml::XmlNodeList categories =
                XmlCall([&] { return document.selectNodes(ChildBusCategoriesQuery); });
            const _bstr_t required = ProtocolUsageToString(ProtocolUsageRequired);
            for (msxml::XmlNode category : categories) {
                const _bstr_t usage = CXMLUtilities::GetAttributeValue(category, _bstr_t(CommunicationTypeEntryQuery),
                                                                       _bstr_t(CommunicationTypeAttribute), false);
                if (usage.length() != 0 && usage != required)
                    continue;
                const _bstr_t protocol = CXMLUtilities::GetAttributeValue(category, _bstr_t(Self),
                                                                          _bstr_t(BusCategoryAttribute), false);
                if (IsProtocolSupported(protocol)) {
                    supported = true;
                    break;
                }
            }
        }
        if (!supported)
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ProtocolNotSupported,
                                 _bstr_t());
        if (channelCallback != nullptr && channelCallback->Callback_ValidateChild(channelId, child, true))
            *result = VARIANT_TRUE;
        child.ReleaseDTM();
    }
    DTM_CATCH_LOG(Component(), method)
    return S_OK;
}

HRESULT CChannel::ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ValidateRemoveChild";
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        IDTMBaseAccess& base = Base(method);
        base.GetStatus().VerifyCondition(DtmCondition::ValidateRemoveChild);
        CDTMProxy child(&base.GetContainerServices(), _bstr_t(childSystemTag));
        if (channelCallback != nullptr && channelCallback->Callback_ValidateChild(channelId, child, false))
            *result = VARIANT_TRUE;
    }
    DTM_CATCH_LOG(Component(), method)
    return S_OK;
}

HRESULT CChannel::OnAddChild(BSTR childSystemTag)
{
    NotifyChild(DtmCondition::OnAddChild, "CChannel::OnAddChild", childSystemTag, true);
    return S_OK;
}

HRESULT CChannel::OnRemoveChild(BSTR childSystemTag)
{
    NotifyChild(DtmCondition::OnRemoveChild, "CChannel::OnRemoveChild", childSystemTag, false);
    return S_OK;
}

void CChannel::NotifyChild(long conditionId, const char* method, BSTR childSystemTag, bool added)
{
    DTM_TRY
    {
        IDTMBaseAccess& base = Base(method);
        base.GetStatus().VerifyCondition(conditionId);
        CDTMProxy child(&base.GetContainerServices(), _bstr_t(childSystemTag));
        if (channelCallback != nullptr)
            channelCallback->OnChildAddedOrRemoved(channelId, child, added);
    }
    DTM_CATCH_LOG(Component(), method)
}

HRESULT CChannel::SetChildrenAddresses(BSTR deviceList, BSTR* result)
{
    // The location keeps the name the log readers know.
    static const char* const method = "CChannel::SetChildrenAdresses";
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    const _bstr_t input(deviceList);
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::SetChildrenAddresses);
        if (channelCallback == nullptr)
            throw CBaseException(FormatLocation(CallSite{method, File, __LINE__}), FrameworkError::ClassNotInitialized,
                                 _bstr_t());
        CDtmDeviceList devices;
        devices.LoadFromXML(input);
        channelCallback->Callback_SetChildrenAddresses(channelId, devices);
        const _bstr_t text = devices.GetXML();
        GetXMLLoader().Validate(_bstr_t(method), text, true);
        *result = text.copy();
    }
    DTM_CATCH_LOG(Component(), method)
    if (*result == nullptr)
        *result = NewEmptyText();
    return S_OK;
}

// --- IFdtFunctionBlockData -------------------------------------------------------------------

HRESULT CChannel::IsFunctionBlockDataSupported(BSTR /*argument*/, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY { Status("").VerifyCondition(DtmCondition::FdtFunctionBlockData); }
    DTM_CATCH_LOG(Component(), "")
    return S_OK;
}

HRESULT CChannel::GetFunctionBlockData(BSTR /*argument*/, BSTR* documentText)
{
    if (documentText == nullptr)
        return E_POINTER;
    *documentText = nullptr;
    DTM_TRY
    {
        Status("").VerifyCondition(DtmCondition::FdtFunctionBlockData);
        *documentText = _bstr_t(EmptyFailSafeData).copy();
    }
    DTM_CATCH_LOG(Component(), "")
    return S_OK;
}
