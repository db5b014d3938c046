/*
 * Wraps one device type element of a parsed XML document and answers questions about it.
 * ReadFromXML, SetNode or CopyTo supplies the element with its document; the getters then read
 * from it on each call and cache nothing. A getter called before that throws through RequireNode.
 * The lookups of icons, bitmaps, documents and the data set format run inside a logging guard and
 * have an empty or false answer for "not found". The protocol methods join bus category elements
 * into a new document text, and ExtractRequiredProtocols may add entries to the held element while
 * doing so.
 */
#include "implementation/dtmbaselibrary/documents/DeviceType.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLComparer.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DeviceTypeTexts.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "implementation/dtmbaselibrary/documents/ShortDate.h"
#include "platform/com/HResults.h"
#include "platform/com/VariantT.h"
#include "platform/msxml/XmlNodeList.h"

namespace texts = devicetypetexts;

namespace {

_bstr_t attributeOf(const msxml::XmlNode& element, const char* name)
{
    return CXMLUtilities::GetAttributeValue(element, _bstr_t(), _bstr_t(name), false);
}

} // namespace

CDeviceType::CDeviceType() = default;

// ReadFromXML clears the modified flag, so it has to be set afterwards; a device type built from a
// text therefore starts as modified, one filled through SetNode does not.
CDeviceType::CDeviceType(const _bstr_t& xmlText, IDTMStatus* owner) : owner(owner)
{
    ReadFromXML(xmlText);
    modified = true;
}

CDeviceType::~CDeviceType() = default;

// The method name goes into the exception's location. The private helpers below do not test the
// node themselves and rely on their callers having called this first.
void CDeviceType::RequireNode(const char* method) const
{
    if (!node)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::ClassNotInitialized, _bstr_t());
}

_bstr_t CDeviceType::ReadValue(const char* path, bool required) const
{
    return CXMLUtilities::GetNodeValue(node, _bstr_t(path), required);
}

// Turns the attribute name into a path relative to the element: "id" becomes "@id".
ULONG CDeviceType::ReadNumber(const char* attribute) const
{
    return CConversions::to_unsigned_long(ReadValue((std::string("@") + attribute).c_str(), false));
}

msxml::XmlNode CDeviceType::SelectBelow(const char* selection) const
{
    return XmlCall([&] { return node.selectSingleNode(selection); });
}

// Takes the first device type element of the text. The members are assigned only after loading and
// selection have both succeeded, so a text that fails leaves the previous element, document and
// flag untouched.
void CDeviceType::ReadFromXML(const _bstr_t& xmlText)
{
    DTM_TRY
    {
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), DTM_LOCATION("CDeviceType::LoadFromXML"),
                        _bstr_t(texts::kLoadTraceText), _bstr_t());
        msxml::XmlDocument loaded = GetXMLLoader().LoadFromString(xmlText, false, GetFdtCommonNamespaceManager());
        if (!loaded)
            RaiseXmlComError(E_POINTER, "No document was loaded.");
        msxml::XmlNode element = XmlCall([&] { return loaded.selectSingleNode(texts::kDeviceTypeSelection); });
        if (!element)
            throw CBaseException(DTM_LOCATION("CDeviceType::ReadFromXML"), FrameworkError::InvalidXmlFormat, xmlText);
        document = loaded;
        node = element;
        modified = false;
    }
    DTM_CATCH_RETHROW("CDeviceType::ReadFromXML")
}

// Answers the text of the device type element alone, not of the document around it.
_bstr_t CDeviceType::WriteToXML()
{
    RequireNode("CDeviceType::WriteToXML");
    return _bstr_t(std::u16string_view(XmlCall([&] { return node.xml16(); })));
}

// Takes over an element that is already parsed. Nothing is checked here: the element should belong
// to the given document, and a null one shows up only when a later getter throws.
void CDeviceType::SetNode(const msxml::XmlDocument& newDocument, const msxml::XmlNode& element, IDTMStatus* newOwner)
{
    document = newDocument;
    node = element;
    owner = newOwner;
    modified = false;
}

// Hands out a deep copy, because a DOM node has one parent and appending the original elsewhere
// would take it out of this document.
msxml::XmlNode CDeviceType::GetNode()
{
    RequireNode("CDeviceType::GetNode");
    return XmlCall([&] { return node.cloneNode(true); });
}

_bstr_t CDeviceType::GetVerInfo_Date(bool localised)
{
    RequireNode("CDeviceType::GetVerInfo_Date");
    const _bstr_t date = ReadValue(texts::kDatePath, false);
    // An empty date returns here too, since the conversion below needs a text that can be read as
    // a date.
    if (!localised || date.length() == 0)
        return date;
    _variant_t value(date);
    value.ChangeType(VT_DATE);
    return FormatShortDate(value.date);
}

_bstr_t CDeviceType::GetVerInfo_Version()
{
    RequireNode("CDeviceType::GetVerInfo_Version");
    return ReadValue(texts::kVersionPath, false);
}

_bstr_t CDeviceType::GetVerInfo_Name()
{
    RequireNode("CDeviceType::GetVerInfo_Name");
    // The name is the one version value read as required; date, version and vendor are read as
    // optional.
    return ReadValue(texts::kNamePath, true);
}

_bstr_t CDeviceType::GetVerInfo_Vendor()
{
    RequireNode("CDeviceType::GetVerInfo_Vendor");
    return ReadValue(texts::kVendorPath, false);
}

_bstr_t CDeviceType::GetDeviceTypeInformation()
{
    RequireNode("CDeviceType::GetDeviceTypeInformation");
    return attributeOf(node, texts::kDeviceTypeInformation);
}

_bstr_t CDeviceType::GetSubDeviceType()
{
    RequireNode("CDeviceType::GetSubDeviceType");
    return attributeOf(node, texts::kSubDeviceType);
}

ULONG CDeviceType::GetManufacturerId()
{
    RequireNode("CDeviceType::GetManufacturerId");
    return ReadNumber(texts::kManufacturerId);
}

ULONG CDeviceType::GetDeviceTypeId()
{
    RequireNode("CDeviceType::GetDeviceTypeId");
    return ReadNumber(texts::kDeviceTypeId);
}

_bstr_t CDeviceType::GetDeviceTypeInformationPath()
{
    RequireNode("CDeviceType::GetDeviceTypeInformationPath");
    return attributeOf(node, texts::kDeviceTypeInformationPath);
}

_bstr_t CDeviceType::GetDtmDevTypeID()
{
    RequireNode("CDeviceType::GetDtmDevTypeID");
    return attributeOf(node, texts::kDtmDevTypeID);
}

ULONG CDeviceType::GetDtmDevTypeIDVersion()
{
    RequireNode("CDeviceType::GetDtmDevTypeIDVersion");
    return ReadNumber(texts::kDtmDevTypeIDVersion);
}

// Assigns the document and node as they are, without the cloning that GetNode does, and carries
// over the owner and the modified flag as well.
void CDeviceType::CopyTo(CDeviceType& target) const
{
    target.node = node;
    target.document = document;
    target.owner = owner;
    target.modified = modified;
}

// Compares the elements only; owner and modified flag play no part. There is no RequireNode call,
// so how a missing element compares is up to CXMLComparer.
bool CDeviceType::IsSameDeviceType(const CDeviceType& other) const
{
    return CXMLComparer().Compare(node, other.node);
}

// Finds the path of the graphic for one state, comparing states by their text form. Empty means
// that no graphic fits.
_bstr_t CDeviceType::PathOfGraphic(const char* selection, LONG graphicState, bool singleServesAll) const
{
    const _bstr_t wanted = DeviceGraphicStateToString(graphicState);
    const msxml::XmlNodeList candidates = XmlCall([&] { return node.selectNodes(selection); });
    if (singleServesAll && candidates.length() == 1) {
        // A single icon without a state serves every state.
        const msxml::XmlNode only = candidates.item(0);
        const _bstr_t state = attributeOf(only, texts::kDeviceGraphicState);
        // A lone icon that does name a state serves that state only; for a different one the
        // answer is empty.
        return state.length() == 0 || state == wanted ? attributeOf(only, texts::kPath) : _bstr_t();
    }
    // The first match in the list wins. With several candidates, one without a state is no
    // fallback: given a stateless icon and one for another state, the result is empty.
    for (const msxml::XmlNode& candidate : candidates) {
        if (attributeOf(candidate, texts::kDeviceGraphicState) == wanted)
            return attributeOf(candidate, texts::kPath);
    }
    return _bstr_t();
}

_bstr_t CDeviceType::GetDeviceIcon(LONG graphicState)
{
    RequireNode("CDeviceType::GetDeviceIcon");
    _bstr_t path;
    // The node check stands outside the guard, so a missing element reaches the caller as an
    // exception, while a lookup that fails inside the guard leaves the path empty.
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] { path = PathOfGraphic(texts::kDeviceIcons, graphicState, true); });
    return path;
}

_bstr_t CDeviceType::GetDeviceBitmap(LONG graphicState)
{
    RequireNode("CDeviceType::GetDeviceBitmap");
    _bstr_t path;
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""),
                 [&] { path = PathOfGraphic(texts::kDeviceBitmaps, graphicState, false); });
    return path;
}

// Looks up one document entry by classification and, where possible, language. The outputs count
// only when the result is true: the label is written before the kind of entry is known, and
// parameters is written for programs alone.
bool CDeviceType::GetDtmDocument(LONG classification, ULONG languageId, LONG& kind, _bstr_t& label,
                                 _bstr_t& location, _bstr_t& parameters)
{
    RequireNode("CDeviceType::GetDtmDocument");
    bool found = false;
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] {
        // The classification text comes from a fixed table and the language id is a number, so the
        // selection is made of known characters only.
        _bstr_t selection = _bstr_t(texts::kDocumentByClassificationHead) + DocumentClassificationToString(classification);
        // Language 0 means no restriction. The language is also ignored when no document entry
        // carries one, because the extra condition would then rule out each of them. Otherwise the
        // id is appended as decimal digits, 1031 as "1031".
        if (languageId != 0 && SelectBelow(texts::kDocumentsWithLanguage))
            selection += _bstr_t(texts::kDocumentAndLanguage) + CConversions::to_string(static_cast<unsigned long>(languageId));
        selection += texts::kDocumentPredicateEnd;
        const msxml::XmlNode entry = XmlCall([&] { return node.selectSingleNode16(selection.view()); });
        if (!entry)
            return;
        label = attributeOf(entry, texts::kLabel);
        // Tried in the order file, URL, program; the first child present decides the kind, and the
        // others are not looked at.
        if (const msxml::XmlNode file = XmlCall([&] { return entry.selectSingleNode(texts::kDocumentFileChild); })) {
            kind = DocumentKindFile;
            location = attributeOf(file, texts::kFile);
        } else if (const msxml::XmlNode url = XmlCall([&] { return entry.selectSingleNode(texts::kDocumentUrlChild); })) {
            kind = DocumentKindUrl;
            location = attributeOf(url, texts::kUrl);
        } else if (const msxml::XmlNode program =
                       XmlCall([&] { return entry.selectSingleNode(texts::kDocumentExeChild); })) {
            kind = DocumentKindProgram;
            location = attributeOf(program, texts::kFile);
            parameters = attributeOf(program, texts::kParameters);
        } else {
            // An entry with none of the three children counts as not found.
            return;
        }
        // Set last, so a failure in any step above leaves the result false.
        found = true;
    });
    return found;
}

_bstr_t CDeviceType::GetCurrentDataSetFormat()
{
    RequireNode("CDeviceType::GetCurrentDataSetFormat");
    _bstr_t id;
    GuardLogging(_bstr_t(), DTM_CALL_SITE(""), [&] {
        if (const msxml::XmlNode current = SelectBelow(texts::kCurrentDataSetFormat))
            id = attributeOf(current, texts::kDataSetId);
    });
    return id;
}

// Builds the text from a fixed head, the full XML of each selected category and a fixed tail. Two
// selected categories and one completed below give three elements between head and tail.
_bstr_t CDeviceType::BuildProtocolsDocument(const char* selection, bool insertRequiredEntries)
{
    _bstr_t text(texts::kProtocolsHead);
    std::size_t count = 0;
    const auto append = [&](const msxml::XmlNode& category) {
        text += _bstr_t(std::u16string_view(XmlCall([&] { return category.xml16(); })));
        ++count;
    };
    // Runs before entries are inserted below; in the reverse order a category just given its entry
    // could match this selection as well and be written twice.
    for (const msxml::XmlNode& category : XmlCall([&] { return node.selectNodes(selection); }))
        append(category);
    if (insertRequiredEntries) {
        // A category without any communication-type entry counts as required: it gets one.
        for (const msxml::XmlNode& category : XmlCall([&] { return node.selectNodes(texts::kCategoriesWithoutEntry); })) {
            msxml::XmlNode entry = CreateElement(texts::kCommunicationTypeEntry);
            CXMLUtilities::SetAttributeValue(entry, _bstr_t(), _bstr_t(texts::kCommunicationType),
                                             _bstr_t(texts::kRequiredUsage));
            // The entry goes into the held element itself, so WriteToXML and GetNode include it
            // from now on, and the next call no longer finds this category without an entry. It
            // must be inserted before append, which takes the category's text at that moment.
            CXMLUtilities::InsertChildAfterNamed(category, entry, {});
            append(category);
        }
    }
    // A head and tail with nothing between them is never answered; the flag only picks which
    // caller the exception names.
    if (count == 0)
        throw CBaseException(DTM_LOCATION(insertRequiredEntries ? "CDeviceType::ExtractRequiredProtocols"
                                                                : "CDeviceType::ExtractSupportedProtocols"),
                             FrameworkError::NoProtocolsAvailable, _bstr_t());
    text += texts::kProtocolsTail;
    return text;
}

_bstr_t CDeviceType::ExtractSupportedProtocols()
{
    RequireNode("CDeviceType::ExtractSupportedProtocols");
    return BuildProtocolsDocument(texts::kSupportedCategories, false);
}

_bstr_t CDeviceType::ExtractRequiredProtocols()
{
    RequireNode("CDeviceType::ExtractRequiredProtocols");
    const _bstr_t text = BuildProtocolsDocument(texts::kRequiredCategories, true);
    // Checks the joined text before it is returned. ExtractSupportedProtocols has no such step.
    GetXMLLoader().Validate(_bstr_t(), text, true);
    return text;
}
