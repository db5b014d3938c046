/*
 * Keeps the DTM's parameter XML in one DOM document and rewrites parts of it from the owner's
 * current state. GetParameters drives the work: FillTemplate overwrites single values, replaces
 * the device type and the channel references, and finally hands this document to the device
 * callback; GetXML then turns the result into text. The fill steps edit the same document on each
 * call, so whatever they append must first be removed. A template has to be loaded before an
 * owner's state can be written, which Initialize takes care of. The single-value accessors work on
 * the same document and need no owner.
 */
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/IChannelAdministration.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/BusInformation.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/TemplateDocument.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "implementation/dtmbaselibrary/documents/ParameterDocumentTexts.h"
#include "platform/com/HResults.h"
#include "platform/com/VariantT.h"
#include "platform/msxml/XmlNodeList.h"

#include <new>


namespace {

// Removes the first match only, and does nothing when there is none. The fill steps call it before
// they append, so that repeated GetParameters calls do not pile up copies.
void removeSelected(const msxml::XmlNode& documentNode, const char* selection)
{
    XmlCall([&] {
        msxml::XmlNode found = documentNode.selectSingleNode(selection);
        if (found)
            found.parentNode().removeChild(found);
    });
}

} // namespace

CDTMParameterDocumentImpl::CDTMParameterDocumentImpl() = default;
CDTMParameterDocumentImpl::~CDTMParameterDocumentImpl() = default;

// The nothrow form turns a failed allocation into a null pointer, so the caller has to test the
// result. The new object has neither owner nor document until Initialize or one of the template
// loads has run.
std::unique_ptr<CDTMParameterDocumentImpl> CreateDTMParameterDocument()
{
    return std::unique_ptr<CDTMParameterDocumentImpl>(new (std::nothrow) CDTMParameterDocumentImpl());
}

const char* CDTMParameterDocumentImpl::BuiltInTemplate()
{
    return paramtexts::kBuiltInTemplate;
}

// The owner is held as a plain pointer and is not released here, so it must outlive each later
// GetParameters call.
void CDTMParameterDocumentImpl::Initialize(IDTMBaseAccess* documentOwner, const _bstr_t& templateText)
{
    owner = documentOwner;
    LoadTemplate(templateText.length() == 0 ? _bstr_t(paramtexts::kBuiltInTemplate) : templateText);
}

// Used by the accessors that read or write single values. FillTemplate reports the same missing
// document as ClassNotInitialized instead, so the error code depends on the way in.
msxml::XmlNode CDTMParameterDocumentImpl::RequireDocument(const char* method) const
{
    if (!document)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    return document.asNode();
}

msxml::XmlNode CDTMParameterDocumentImpl::CreateElement(const char* qualifiedName)
{
    return XmlCall([&] { return document.createElement(qualifiedName); });
}

// Without an owner the fill step returns at once and the answer is the loaded text as it stands,
// or an empty string when nothing was loaded.
_bstr_t CDTMParameterDocumentImpl::GetParameters()
{
    return GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::GetParameters"), [&] {
        FillTemplate();
        return GetXML();
    });
}

void CDTMParameterDocumentImpl::FillTemplate()
{
    if (owner == nullptr)
        return;
    static const char* const method = "CDTMParameterDocumentImpl::FillTemplate";
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), DTM_LOCATION(method), _bstr_t(), _bstr_t());
    // Tested after the owner on purpose of order: a document with neither owner nor template
    // yields empty text from GetParameters, while one with an owner but no template throws.
    if (!document)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::ClassNotInitialized, _bstr_t());
    GuardRethrowing(DTM_CALL_SITE(method), [&] {
        FillTag();
        FillStorageState();
        IDTMStatus& status = owner->GetStatus();
        SetDataSetState(status.GetDataSetState());
        FillDeviceType();
        FillChannels();
        // For other FDT versions the attribute is left as the template has it.
        if (status.IsFdt121())
            SetModifiedInDevice(status.GetIsModifiedInDevice());
        // This comes last because SetBusInformation places its element relative to
        // ChannelReferences, so the channel list has to be settled before the device adds its
        // part.
        owner->GetDeviceCallback().SetBusInformation(*this);
    });
}

void CDTMParameterDocumentImpl::FillTag()
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::FillTag"), [&] {
        const _bstr_t tag = owner->GetDeviceCallback().GetTag();
        CXMLUtilities::SetNodeValueByXPath(CXMLUtilities::DocumentNode(document), _bstr_t(paramtexts::kTag), tag);
    });
}

void CDTMParameterDocumentImpl::FillStorageState()
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::FillStorageState"), [&] {
        // Unsaved changes are written as the transient state, a clean data set as the persistent
        // one.
        const bool dirty = owner->IsDataSetDirty();
        CXMLUtilities::SetNodeValueByXPath(CXMLUtilities::DocumentNode(document), _bstr_t(paramtexts::kStorageState),
                                           _bstr_t(dirty ? paramtexts::kTransient : paramtexts::kPersistent));
    });
}

void CDTMParameterDocumentImpl::FillDeviceType()
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::FillDeviceType"), [&] {
        const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
        removeSelected(root, paramtexts::kDeviceType);
        // GetNode answers a deep copy, so appending it here does not pull the element out of the
        // device type's own document.
        const msxml::XmlNode element = owner->GetDeviceType().GetNode();
        CXMLUtilities::AppendChildByXPath(root, _bstr_t(paramtexts::kRoot), element, false, true);
    });
}

// Rebuilds the channel list from the owner's channel collection. The old references go first, even
// when no channel follows, so a DTM that has lost its channels does not keep showing them.
void CDTMParameterDocumentImpl::FillChannels()
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::FillChannels"), [&] {
        const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
        removeSelected(root, paramtexts::kChannelReferencesSelection);
        const com::ComPtr<IFdtChannelCollection> channels = owner->GetChannelAdministration().GetChannels();
        LONG count = 0;
        // A missing collection, a failed count and a count of zero all mean the same here: no
        // channels, and no error.
        if (!channels || FAILED(channels->GetCount(&count)) || count <= 0)
            return;
        const bool hasInternalTopology = XmlCall([&] { return bool(root.selectSingleNode(paramtexts::kInternalTopology)); });
        msxml::XmlNode references;
        // The collection counts from 1, so a count of 2 asks for items 1 and 2.
        for (LONG index = 1; index <= count; ++index) {
            com::ComPtr<IFdtChannel> channel;
            const _variant_t item(static_cast<int>(index));
            com::check(channels->Item(item, channel.put()));
            // A call that succeeds but delivers no channel is reported as an error rather than
            // skipped, since the count promised an item at this index.
            if (!channel)
                RaiseXmlComError(E_POINTER, "The channel collection answered no channel.");
            _bstr_t path;
            com::check(channel->GetChannelPath(path.GetAddress()));
            // The id is the part of the path behind the last slash: "a/b/CH1" gives "CH1".
            const _bstr_t id = CStringUtilities::AfterLast(path, _bstr_t("/"));
            // With an internal topology the document may already refer to this channel; if the
            // query finds its id, no second reference is added. Without one the query is not run
            // at all.
            if (hasInternalTopology) {
                const std::string query = std::string(paramtexts::kChannelReferenceById) + id.toUtf8() + "']";
                if (XmlCall([&] { return bool(root.selectSingleNode(query)); }))
                    continue;
            }
            // Created for the first channel that is really listed, so a run in which each channel
            // is skipped leaves no empty ChannelReferences element behind.
            if (!references) {
                references = CreateElement(paramtexts::kChannelReferences);
                CXMLUtilities::AppendChildByXPath(root, _bstr_t(paramtexts::kDtmDevice), references, false, true);
            }
            msxml::XmlNode reference = CreateElement(paramtexts::kChannelReference);
            CXMLUtilities::SetAttributeValue(reference, _bstr_t(), _bstr_t(paramtexts::kIdref), id);
            AddChannelInformation(channel.get(), reference);
            CXMLUtilities::AppendXmlChild(references, reference, false, false);
        }
    });
}

// Adds the optional description below one channel reference. A channel without
// IChannelConfiguration, or without a protocols text, keeps a bare reference holding only its id;
// neither case is an error.
void CDTMParameterDocumentImpl::AddChannelInformation(IFdtChannel* channel, msxml::XmlNode& reference)
{
    com::ComPtr<IChannelConfiguration> configuration;
    if (FAILED(com::queryInterface(channel, configuration.put())) || !configuration)
        return;
    long properties = 0;
    // Failed properties count as 0, which later gives a modes element without entries instead of
    // dropping the whole description.
    if (FAILED(configuration->GetChannelProperties(&properties)))
        properties = 0;
    _bstr_t protocolsText;
    if (FAILED(configuration->GetSupportedProtocolsXML(protocolsText.GetAddress())))
        protocolsText = _bstr_t();
    // Must stay ahead of the first CreateElement call, so that a channel without protocols gets no
    // empty information element.
    if (protocolsText.length() == 0)
        return;

    msxml::XmlNode information = CreateElement(paramtexts::kChannelInformation);
    CXMLUtilities::AppendXmlChild(reference, information, false, true);

    const msxml::XmlDocument protocolsDocument =
        GetXMLLoader().LoadFromString(protocolsText, true, GetNullNamespaceManager());
    const msxml::XmlNodeList categories =
        XmlCall([&] { return protocolsDocument.selectNodes(paramtexts::kBusCategoriesSelection); });
    // The categories element is left out when there are none, whereas the modes element below is
    // added in either case.
    if (!categories.empty()) {
        msxml::XmlNode busCategories = CreateElement(paramtexts::kBusCategories);
        CXMLUtilities::AppendXmlChild(information, busCategories, false, true);
        for (const msxml::XmlNode& category : categories) {
            // Only the attribute value is carried over into a new element of this document; the
            // nodes found here belong to the temporary protocols document.
            const _bstr_t busCategory =
                CXMLUtilities::GetAttributeValue(category, _bstr_t(), _bstr_t(paramtexts::kBusCategoryAttribute), false);
            msxml::XmlNode entry = CreateElement(paramtexts::kBusCategory);
            CXMLUtilities::SetAttributeValue(entry, _bstr_t(), _bstr_t(paramtexts::kBusCategoryAttribute), busCategory);
            CXMLUtilities::AppendXmlChild(busCategories, entry, false, false);
        }
    }
    msxml::XmlNode modes = CreateElement(paramtexts::kChannelModes);
    // Each table row pairs a bit with its text, and a row gives an entry when its bit is set in
    // the properties. Several set bits give several entries in table order; properties of 0 give
    // none.
    for (const auto& mode : paramtexts::kChannelModeTexts) {
        if ((properties & mode.bit) == 0)
            continue;
        msxml::XmlNode entry = CreateElement(paramtexts::kChannelMode);
        CXMLUtilities::SetAttributeValue(entry, _bstr_t(), _bstr_t(paramtexts::kChannelModeAttribute), _bstr_t(mode.text));
        CXMLUtilities::AppendXmlChild(modes, entry, false, false);
    }
    CXMLUtilities::AppendXmlChild(information, modes, false, false);
}

void CDTMParameterDocumentImpl::SetDataSetState(long state)
{
    CXMLUtilities::SetNodeValueByXPath(CXMLUtilities::DocumentNode(document), _bstr_t(paramtexts::kDataSetState),
                                       DataSetStateToString(state));
}

long CDTMParameterDocumentImpl::GetDataSetState()
{
    const _bstr_t text = CXMLUtilities::GetNodeValue(RequireDocument("CDTMParameterDocumentImpl::GetDataSetState"),
                                                     _bstr_t(paramtexts::kDataSetState), false);
    // Starting from 0 keeps the result defined even if the conversion does not recognise the text
    // and leaves the variable alone.
    LONG state = 0;
    StringToDataSetState(text, state);
    return state;
}

_bstr_t CDTMParameterDocumentImpl::GetTag()
{
    return CXMLUtilities::GetNodeValue(RequireDocument("CDTMParameterDocumentImpl::GetTag"), _bstr_t(paramtexts::kTag),
                                       false);
}

void CDTMParameterDocumentImpl::SetTag(const _bstr_t& tag)
{
    CXMLUtilities::SetNodeValueByXPath(CXMLUtilities::DocumentNode(document), _bstr_t(paramtexts::kTag), tag);
}

_bstr_t CDTMParameterDocumentImpl::GetXML()
{
    if (!document)
        return _bstr_t();
    return _bstr_t(XmlCall([&] { return document.xml16(); }));
}

void CDTMParameterDocumentImpl::SetBusInformation(CBusInformation& busInformation)
{
    // Fetched before the document is touched, so a failure here leaves the present BusInformation
    // element in place.
    const msxml::XmlNode element = busInformation.GetNode();
    const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
    if (!root)
        RaiseXmlComError(E_POINTER, "The parameter document is not loaded.");
    removeSelected(root, doctexts::kBusInformationSelection);
    const msxml::XmlNode device = XmlCall([&] { return root.selectSingleNode(paramtexts::kDtmDevice); });
    // ChannelReferences is named as the predecessor, which is why FillTemplate writes the channels
    // before it calls the device.
    CXMLUtilities::InsertChildAfterNamed(device, element, {_bstr_t(paramtexts::kChannelReferences)});
}

// With no document loaded, Parse receives an empty string.
void CDTMParameterDocumentImpl::PassXMLTo(CBusInformation& busInformation)
{
    busInformation.Parse(GetXML());
}

void CDTMParameterDocumentImpl::LoadTemplate(const _bstr_t& xmlText)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::LoadTemplate"), [&] {
        LoadTemplateDocument(document, TemplateSource::Text, xmlText, GetNullNamespaceManager(),
                             DTM_CALL_SITE("CDTMParameterDocumentImpl::Translate"));
    });
}

void CDTMParameterDocumentImpl::LoadTemplateFromFile(const _bstr_t& path)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMParameterDocumentImpl::LoadTemplateFromFile"), [&] {
        LoadTemplateDocument(document, TemplateSource::File, path, GetNullNamespaceManager(),
                             DTM_CALL_SITE("CDTMParameterDocumentImpl::Translate"));
    });
}

bool CDTMParameterDocumentImpl::HasExportedVariables()
{
    // An unloaded document raises an error instead of answering false, so false means that a
    // loaded document has no such element.
    const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
    if (!root)
        RaiseXmlComError(E_POINTER, "The parameter document is not loaded.");
    return XmlCall([&] { return bool(root.selectSingleNode(paramtexts::kExportedVariables)); });
}

// Writes the flag as "1" or "0" on the root element; GetModifiedInDevice reads it back through
// CConversions::to_bool.
void CDTMParameterDocumentImpl::SetModifiedInDevice(bool modified)
{
    CXMLUtilities::SetAttributeValue(RequireDocument("CDTMParameterDocumentImpl::SetModifiedInDevice"),
                                     _bstr_t(paramtexts::kRoot), _bstr_t(paramtexts::kModifiedInDeviceAttribute),
                                     _bstr_t(modified ? "1" : "0"));
}

bool CDTMParameterDocumentImpl::GetModifiedInDevice()
{
    const _bstr_t text = CXMLUtilities::GetNodeValue(
        RequireDocument("CDTMParameterDocumentImpl::GetModifiedInDevice"), _bstr_t(paramtexts::kModifiedInDevice), false);
    return CConversions::to_bool(text);
}
