// The channel object: its creation, the interfaces it offers by its channel modes, its collaborators,
// and the channel parameter document with the properties the DTM data set keeps for it. The
// interfaces' methods are in the Channel<Interface>.cpp files beside it.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlNodeList.h"

#include <stdexcept>

namespace {

using namespace ChannelTexts;

// Either bit is enough when this mask is tested: a module slot channel (2) gives 2 & 3 = 2 and
// passes, a pure process value channel (4) gives 4 & 3 = 0 and does not.
constexpr long CommunicationOrModuleSlot = ChannelModeCommunication | ChannelModeModuleSlot;

_bstr_t ValueOf(const msxml::XmlDocument& document, const char* xpath)
{
    return CXMLUtilities::GetNodeValue(document.asNode(), _bstr_t(xpath), false);
}

void SetValueOf(const msxml::XmlDocument& document, const char* xpath, const _bstr_t& value)
{
    CXMLUtilities::SetNodeValueByXPath(document.asNode(), _bstr_t(xpath), value);
}

} // namespace

// Works in two stages: the object is made first and receives its collaborators through Initialize
// afterwards. Until then dtmBase and jobHandler are null, and the methods that need them raise
// ClassNotInitialized.
com::ComPtr<IFdtChannel> CChannel::Create(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                                          CChannelCallbackBase* channelCallback, long jobHandlerArgument)
{
    com::ComPtr<IFdtChannel> channel;
    const HRESULT hr = com::createObject<CChannel>(com::uuidOf<IFdtChannel>(), channel.putVoid());
    if (hr == E_OUTOFMEMORY)
        return nullptr;
    // E_NOINTERFACE skips the check and leaves the pointer null, so the caller gets null just as
    // it does for E_OUTOFMEMORY. Other failures are raised here.
    if (hr != E_NOINTERFACE)
        com::check(hr);
    // The downcast holds because the object was created as a CChannel just above and the pointer
    // is its IFdtChannel base.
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
        // Whatever was thrown becomes this one code, so no exception leaves a method that reports
        // by HRESULT. A template that loads as a null document gets the same answer below.
        return E_OUTOFMEMORY;
    }
    return parameterDocument && protocolsDocument ? S_OK : E_OUTOFMEMORY;
}

void CChannel::Initialize(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                          CChannelCallbackBase* channelCallback, long jobHandlerArgument)
{
    // The parameters hide the fields of the same names, so without "this->" these lines would
    // assign the parameters to themselves.
    this->properties = properties;
    this->dtmBase = dtmBase;
    this->jobHandler = jobHandler;
    this->channelCallback = channelCallback;
    this->jobHandlerArgument = jobHandlerArgument;
}

// Decides by the channel's mode bits. With properties 1 all five interfaces below are offered,
// with 2 just IFdtCommunication and IFdtFunctionBlockData, with 4 none of them. A known but
// unoffered interface clears the out pointer and answers E_NOINTERFACE; an unknown id answers
// S_FALSE and leaves the pointer untouched.
HRESULT CChannel::QueryChannelInterface(REFIID iid, void** object)
{
    // Starts at 0 so that nothing is offered if the call below does not fill it in.
    long modes = 0;
    GetChannelProperties(&modes);
    IUnknown* found = nullptr;
    bool offered = false;
    if (iid == com::uuidOf<IFdtCommunication>()) {
        offered = (modes & CommunicationOrModuleSlot) != 0;
        // The cast selects the base whose method table the caller expects. Converting "this"
        // straight to IUnknown would be ambiguous, as several bases derive from it.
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
    // The caller receives its own reference and has to release it.
    found->AddRef();
    *object = found;
    return S_OK;
}

// --- collaborators ---------------------------------------------------------------------------

IDTMBaseAccess& CChannel::Base(const char* method) const
{
    if (dtmBase == nullptr)
        throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ClassNotInitialized, _bstr_t());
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
        throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ClassNotInitialized, _bstr_t());
    return *jobHandler;
}

_bstr_t CChannel::Component() const noexcept
{
    // The method is noexcept, so an exception leaving it would end the process; a log entry
    // without a tag is the milder outcome.
    try {
        return dtmBase != nullptr ? dtmBase->GetStatus().GetTag() : _bstr_t();
    } catch (...) {
        return _bstr_t();
    }
}

void CChannel::RefuseWhenProtected(const char* method, const _bstr_t& text)
{
    // Has to run before the change it guards, since it only raises and undoes nothing.
    if (IsProtected())
        throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ChannelProtected, text);
}

// --- documents -------------------------------------------------------------------------------

msxml::XmlDocument CChannel::LoadParameterTemplate()
{
    // Parses the template anew on each call, so a caller may change the result without affecting
    // another document.
    return GetXMLLoader().LoadFromString(_bstr_t(ParameterTemplate), false, GetNullNamespaceManager());
}

_bstr_t CChannel::MakePropertyKey(const char* name) const
{
    // For the id "A1" the key is "ChannelProperty::A1::" followed by the name. The current
    // channelId is part of it, so after a change of id the same name leads to a different
    // repository entry.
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
    // The caller chooses whether the schema is applied; the tag check below runs either way, so a
    // tag such as "A/B" is refused even in a document loaded without validation.
    msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, validate, GetNullNamespaceManager());
    if (!document)
        throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::InvalidXmlFormat, text);
    const _bstr_t tag = GetDocumentTag(document);
    if (CStringUtilities::Contains(tag, _bstr_t("/")))
        throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::InvalidTagCharacter, tag);
    return document;
}

void CChannel::SaveChannelProperties(const msxml::XmlDocument& document)
{
    // Tests the channel's own document, not the argument: a channel without its template stores
    // nothing.
    if (!parameterDocument)
        return;
    Properties values;
    values.tag = GetDocumentTag(document);
    values.processValue = (properties & ChannelModeProcessValue) != 0;
    if (values.processValue) {
        const _bstr_t protection = GetDocumentProtection(document);
        // An empty protection value counts as not protected and is never passed to the conversion.
        // Whatever spelling of a truth value came in, one of two fixed texts is stored.
        const bool isProtected = protection.length() != 0 && CConversions::to_bool(protection);
        values.protection = _bstr_t(isProtected ? Protected : NotProtected);
        values.frameApplicationTag = GetDocumentFrameApplicationTag(document);
    }

    IRepository& repository = Repository("CChannel::SaveChannelProperties");
    repository.SetItem(MakePropertyKey(TagKey), _variant_t(values.tag));
    if (values.processValue) {
        repository.SetItem(MakePropertyKey(ProtectionKey), _variant_t(values.protection));
        // An empty frame application tag writes nothing, so an entry stored earlier keeps its
        // value.
        if (values.frameApplicationTag.length() != 0)
            repository.SetItem(MakePropertyKey(FrameApplicationTagKey), _variant_t(values.frameApplicationTag));
    }
}

void CChannel::RestoreChannelProperties(const msxml::XmlDocument& document, bool tagOnly)
{
    IRepository& repository = Repository("CChannel::RestoreChannelProperties");
    // Not guarded like the two reads below: an exception from reading the tag goes to the caller,
    // and the document is left as it was.
    SetDocumentTag(document, _bstr_t(repository.GetItem(MakePropertyKey(TagKey))));
    if (tagOnly || (properties & ChannelModeProcessValue) == 0)
        return;
    // The two values have separate try blocks, so a missing protection entry does not keep the
    // frame application tag from being restored. The document keeps its present value for
    // whichever is missing.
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
    // The id comes from the field because it is part of the repository keys and not an entry of
    // its own.
    SetDocumentId(parameterDocument, channelId);
    RestoreChannelProperties(parameterDocument, false);
}

bool CChannel::IsProtected()
{
    // The HRESULT is not looked at; a call that fails without setting the flag therefore counts as
    // not protected.
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    IsChannelProtected(&isProtected);
    return isProtected == VARIANT_TRUE;
}

bool CChannel::IsStoredAsProtected()
{
    // Protection is stored for process value channels alone, so for other modes the repository is
    // not asked.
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
    // The method writes its BSTR straight into the wrapper, which then frees it.
    GetSupportedProtocolsXML(text.GetAddress());
    if (text.length() == 0)
        return false;
    const msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, true, GetNullNamespaceManager());
    const msxml::XmlNodeList categories = XmlCall([&] { return document.selectNodes(BusCategoryAttributeQuery); });
    for (msxml::XmlNode category : categories) {
        // An attribute without a value is compared as an empty string.
        const _bstr_t value(XmlCall([&] { return category.nodeValue16(); }).value_or(u""));
        if (CStringUtilities::IsEqual(value, protocolId, true))
            return true;
    }
    return false;
}
