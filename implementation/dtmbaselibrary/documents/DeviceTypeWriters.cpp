// The writing operations of CDeviceType: they change the wrapped fdt:DtmDeviceType element in place.
#include "implementation/dtmbaselibrary/documents/DeviceType.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DeviceTypeTexts.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "platform/com/HResults.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace texts = devicetypetexts;

// Locations of the writers name the class's source file, as the readers' do.
#define DEVICE_TYPE_SITE(method) DTM_CALL_SITE_IN((method), "DeviceType")

namespace {

// Works on attached and detached elements alike and leaves the modified flag alone; a caller that
// changes the wrapped element has to set the flag itself.
void setAttribute(const msxml::XmlNode& element, const char* name, const _bstr_t& value)
{
    CXMLUtilities::SetAttributeValue(element, _bstr_t(), _bstr_t(name), value);
}

// Because the child goes in front of its siblings, children added one after another end up in
// reverse order of the calls.
void putFirst(const msxml::XmlNode& parent, const msxml::XmlNode& child)
{
    CXMLUtilities::AppendXmlChild(parent, child, false, true);
}

// File content in the system's 8-bit code page: UTF-8 here; a file that is not valid UTF-8 (a
// description written in a Western Windows code page) is taken byte for byte as Latin-1.
bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The high bits of the lead byte give the sequence length, and 0 marks a byte that cannot
        // start one. For example, 0xC3 >> 5 is 6, so two bytes; 0x80 fits no pattern and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // 0xC0 and 0xC1 would only encode ASCII characters in two bytes, which UTF-8 forbids. The
        // length check also keeps the loop below from reading past the end of a sequence that is
        // cut short.
        if (length == 0 || (length == 2 && lead < 0xC2) || i + length > bytes.size())
            return false;
        // Each following byte must have the form 10xxxxxx.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

_bstr_t textOfFile(std::string_view bytes)
{
    // A Latin-1 "é" followed by a letter is 0xE9 0x74: 0xE9 announces three bytes, but 0x74 is no
    // continuation byte, so the text takes the byte-wise path. Pure ASCII and empty content count
    // as UTF-8.
    if (isUtf8(bytes))
        return _bstr_t::fromUtf8(bytes);
    std::u16string text(bytes.size(), u'\0');
    // Latin-1 codes equal the first 256 Unicode code points, so widening is the whole conversion.
    // Without the cast to unsigned char, a signed char 0xE9 would become 0xFFE9.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return _bstr_t(std::u16string_view(text));
}

std::vector<_bstr_t> names(std::initializer_list<const char*> list)
{
    return std::vector<_bstr_t>(list.begin(), list.end());
}

} // namespace

// The flag is set only after the attribute call has returned, so a write that throws does not mark
// the object; writing an unchanged value does.
void CDeviceType::WriteAttribute(const char* name, const _bstr_t& value)
{
    setAttribute(node, name, value);
    modified = true;
}

msxml::XmlNode CDeviceType::CreateElement(const char* qualifiedName) const
{
    // Asks the element itself for its document, so that the new node belongs to the same document
    // as the place where it will be inserted.
    msxml::XmlDocument owning = XmlCall([&] { return node.ownerDocument(); });
    if (!owning)
        RaiseXmlComError(E_POINTER, "The device type element has no document.");
    // The node is returned without a parent; the caller inserts it. The namespace is given
    // explicitly because selections match elements by namespace and not by prefix text.
    return XmlCall([&] {
        return owning.createNode(msxml::XmlNodeType::Element, qualifiedName, doctexts::kFdtNamespace);
    });
}

// The selection and the qualified name must describe the same element; otherwise the second lookup
// does not find what was just inserted and the method throws.
msxml::XmlNode CDeviceType::RequireChild(const char* selection, const char* qualifiedName,
                                         std::initializer_list<const char*> leadingNames, const char* method)
{
    if (msxml::XmlNode existing = SelectBelow(selection))
        return existing;
    CXMLUtilities::InsertChildAfterNamed(node, CreateElement(qualifiedName), names(leadingNames));
    modified = true;
    // Looks the child up again instead of returning the inserted node, which proves that later
    // calls will find it too and will not create a second one.
    msxml::XmlNode created = SelectBelow(selection);
    if (!created)
        throw CBaseException(FormatLocation(DEVICE_TYPE_SITE(method)), FrameworkError::OutOfMemory, _bstr_t());
    return created;
}

void CDeviceType::SetSubDeviceType(const _bstr_t& subDeviceType)
{
    RequireNode("CDeviceType::SetSubDeviceType");
    WriteAttribute(texts::kSubDeviceType, subDeviceType);
}

// The id is written as unsigned decimal text, so 4294967295 does not turn into -1. Neither this
// setter nor SetSubDeviceType has a logging guard around its write.
void CDeviceType::SetDeviceTypeId(ULONG deviceTypeId)
{
    RequireNode("CDeviceType::SetDeviceTypeId");
    WriteAttribute(texts::kDeviceTypeId, CConversions::to_string(static_cast<unsigned long>(deviceTypeId)));
}

void CDeviceType::SetDeviceTypeInformationFromFile(const _bstr_t& path)
{
    // Stands outside the guard, so a missing element is raised to the caller, while failures
    // inside the guard are logged. The setters below follow the same pattern.
    RequireNode("CDeviceType::SetDeviceTypeInformationFromFile");
    GuardLogging(_bstr_t(), DEVICE_TYPE_SITE(""), [&] {
        // Binary mode keeps line ends and zero bytes as they are in the file, which the cut at the
        // first zero byte depends on.
        std::ifstream file(path.toUtf8(), std::ios::binary);
        if (!file)
            throw CBaseException(FormatLocation(DEVICE_TYPE_SITE("CDeviceType::SetDeviceTypeInformationFromFile")),
                                 FrameworkError::MissingFile, path);
        const std::vector<char> content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // An empty file leaves the information already stored in the element untouched.
        if (!content.empty() && !file.bad()) {
            // The text ends at the first zero byte.
            std::string_view text(content.data(), content.size());
            // The bytes "abc", 0, "def" give "abc". Without a zero byte, find returns npos and
            // substr keeps the whole content.
            text = text.substr(0, text.find('\0'));
            WriteAttribute(texts::kDeviceTypeInformation, textOfFile(text));
        }
        // Does not depend on the content: for an empty file under such a frame, only the path is
        // written. Without an owner the path is left out.
        if (owner != nullptr && owner->IsFdt121())
            WriteAttribute(texts::kDeviceTypeInformationPath, path);
    });
}

void CDeviceType::SetDeviceTypeInformationFromString(const _bstr_t& information)
{
    RequireNode("CDeviceType::SetDeviceTypeInformationFromString");
    GuardLogging(_bstr_t(), DEVICE_TYPE_SITE(""), [&] { WriteAttribute(texts::kDeviceTypeInformation, information); });
}

void CDeviceType::SetDtmDevTypeID(const _bstr_t& id)
{
    RequireNode("CDeviceType::SetDtmDevTypeID");
    GuardLogging(_bstr_t(), DEVICE_TYPE_SITE(""), [&] { WriteAttribute(texts::kDtmDevTypeID, id); });
}

void CDeviceType::SetDtmDevTypeIDVersion(LONG version)
{
    RequireNode("CDeviceType::SetDtmDevTypeIDVersion");
    GuardLogging(_bstr_t(), DEVICE_TYPE_SITE(""), [&] {
        WriteAttribute(texts::kDtmDevTypeIDVersion, CConversions::to_string(static_cast<long>(version)));
    });
}

void CDeviceType::SetVersionInfo(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                 const _bstr_t& date)
{
    RequireNode("CDeviceType::SetVersionInfo");
    GuardRethrowing(DEVICE_TYPE_SITE("CDeviceType::SetVersionInfo"), [&] {
        // The list of leading names is empty because no other child has to precede the version
        // information.
        const msxml::XmlNode information = RequireChild(texts::kVersionInformationChild, texts::kVersionInformation,
                                                        {}, "CDeviceType::SetVersionInfo");
        // All four attributes are written on every call, so an empty argument replaces an earlier
        // value instead of keeping it.
        setAttribute(information, texts::kName, name);
        setAttribute(information, texts::kVendor, vendor);
        setAttribute(information, texts::kVersion, version);
        setAttribute(information, texts::kDate, date);
        // RequireChild sets the flag only when it creates the child, and setAttribute never does,
        // so a change to an existing child is recorded here.
        modified = true;
    });
}

void CDeviceType::AddDeviceIcon(LONG graphicState, const _bstr_t& path)
{
    RequireNode("CDeviceType::AddDeviceIcon");
    // When no stateless icon exists yet, control falls through and a new one is created below; the
    // next such call then finds it and replaces only its path.
    if (graphicState == NoGraphicState) {
        // Only an icon without a state is reused; icons of other states are never changed.
        if (const msxml::XmlNode stateless = SelectBelow(texts::kIconWithoutState)) {
            setAttribute(stateless, texts::kPath, path);
            modified = true;
            return;
        }
    }
    // The icon is completed while still detached, so an error up to the insertion leaves the
    // wrapped element as it was.
    const msxml::XmlNode icon = CreateElement(texts::kDeviceIcon);
    if (graphicState != NoGraphicState)
        setAttribute(icon, texts::kDeviceGraphicState, DeviceGraphicStateToString(graphicState));
    setAttribute(icon, texts::kPath, path);
    // fdt:DeviceIcon is deliberately not among the leading names: naming it would place the new
    // icon behind the existing ones.
    CXMLUtilities::InsertChildAfterNamed(node, icon,
                                         names({texts::kVersionInformation, texts::kSupportedLanguages,
                                                texts::kBusCategories}));
    modified = true;
}

// Nothing is reused here, unlike for icons: two calls with the same state leave two bitmaps.
void CDeviceType::AddDeviceBitmap(LONG graphicState, const _bstr_t& path)
{
    RequireNode("CDeviceType::AddDeviceBitmap");
    const msxml::XmlNode bitmap = CreateElement(texts::kDeviceBitmap);
    // Also for NoGraphicState: the attribute is written with the empty text.
    setAttribute(bitmap, texts::kDeviceGraphicState, DeviceGraphicStateToString(graphicState));
    setAttribute(bitmap, texts::kPath, path);
    // As with icons, the list stops short of the element's own name, so a new bitmap goes before
    // earlier ones but after the documents.
    CXMLUtilities::InsertChildAfterNamed(node, bitmap,
                                         names({texts::kVersionInformation, texts::kSupportedLanguages,
                                                texts::kBusCategories, texts::kDeviceIcon, texts::kDtmDocuments}));
    modified = true;
}

void CDeviceType::AddDtmDocument(LONG classification, ULONG languageId, LONG kind, const _bstr_t& label,
                                 const _bstr_t& location, const _bstr_t& parameters)
{
    RequireNode("CDeviceType::AddDtmDocument");
    const msxml::XmlNode entry = CreateElement(texts::kDtmDocument);
    setAttribute(entry, texts::kLabel, label);
    setAttribute(entry, texts::kDocumentClassification, DocumentClassificationToString(classification));
    // Id 0 stands for no language, and the attribute is omitted. Other ids are written in decimal,
    // for example 1033 as "1033".
    if (languageId != 0)
        setAttribute(entry, texts::kDocumentLanguageId, CConversions::to_string(static_cast<unsigned long>(languageId)));
    // Stays null for a kind outside the three below; the entry is then added without a child.
    // Parameters are used for programs only and ignored for files and URLs.
    msxml::XmlNode target;
    if (kind == DocumentKindFile) {
        target = CreateElement(texts::kDocumentFileChild);
        setAttribute(target, texts::kFile, location);
    } else if (kind == DocumentKindUrl) {
        target = CreateElement(texts::kDocumentUrlChild);
        setAttribute(target, texts::kUrl, location);
    } else if (kind == DocumentKindProgram) {
        target = CreateElement(texts::kDocumentExeChild);
        setAttribute(target, texts::kFile, location);
        setAttribute(target, texts::kParameters, parameters);
    }
    if (target)
        putFirst(entry, target);
    // The container is requested only after the entry is complete, so a failure while building the
    // entry does not leave an empty fdt:DtmDocuments behind.
    const msxml::XmlNode documents =
        RequireChild(texts::kDtmDocumentsSelection, texts::kDtmDocuments,
                     {texts::kVersionInformation, texts::kSupportedLanguages, texts::kBusCategories, texts::kDeviceIcon},
                     "CDeviceType::AddDtmDocument");
    putFirst(documents, entry);
    modified = true;
}

void CDeviceType::AddBusCategory(const _bstr_t& id, const _bstr_t& name, LONG usage)
{
    RequireNode("CDeviceType::AddBusCategory");
    const msxml::XmlNode categories =
        RequireChild(texts::kBusCategoriesSelection, texts::kBusCategories,
                     {texts::kVersionInformation, texts::kSupportedLanguages}, "CDeviceType::AddBusCategory");
    const msxml::XmlNode category = CreateElement(texts::kBusCategory);
    setAttribute(category, texts::kBusCategoryId, id);
    // An empty name leaves the attribute out instead of writing it empty.
    if (name.length() != 0)
        setAttribute(category, texts::kBusCategoryName, name);
    const auto addEntry = [&](const char* usageText) {
        const msxml::XmlNode entry = CreateElement(texts::kCommunicationTypeEntry);
        setAttribute(entry, texts::kCommunicationType, _bstr_t(usageText));
        putFirst(category, entry);
    };
    // Both usages: "supported" ends up first, "required" second.
    if (usage == ProtocolRequired || usage == ProtocolSupportedAndRequired)
        addEntry(texts::kRequiredUsage);
    // A usage outside the three values adds no entry at all; kCategoriesWithoutEntry selects such
    // a category.
    if (usage == ProtocolSupported || usage == ProtocolSupportedAndRequired)
        addEntry(texts::kSupportedUsage);
    // Attached last, so the category enters the document with its entries already in place.
    putFirst(categories, category);
    modified = true;
}

void CDeviceType::AddCurrentDataSetFormat(const _bstr_t& dataSetId, const _bstr_t& description)
{
    RequireNode("CDeviceType::AddCurrentDataSetFormat");
    // The list names every sibling kind that may come before the formats, so a newly created
    // container goes behind all of them.
    const msxml::XmlNode formats =
        RequireChild(texts::kDataSetFormatsSelection, texts::kDataSetFormats,
                     {texts::kVersionInformation, texts::kSupportedLanguages, texts::kBusCategories, texts::kDeviceIcon,
                      texts::kDtmDocuments, texts::kDeviceBitmap, texts::kClassificationIds},
                     "CDeviceType::AddCurrentDataSetFormat");
    msxml::XmlNode current = SelectBelow(texts::kCurrentSelection);
    // Remembered now because current is assigned below, after which a null test could no longer
    // tell a new element from a found one.
    const bool created = !current;
    if (created)
        current = CreateElement(texts::kCurrent);
    setAttribute(current, texts::kDataSetId, dataSetId);
    // With an existing fdt:Current, an empty description keeps the earlier text while the id is
    // still replaced.
    if (description.length() != 0)
        setAttribute(current, texts::kDescription, description);
    // An existing fdt:Current is already in place; a new one goes first so that it precedes the
    // supported formats.
    if (created)
        putFirst(formats, current);
    modified = true;
}

void CDeviceType::AddSupportedDataSetFormat(const _bstr_t& dataSetId, LONG levelOfSupport,
                                            const _bstr_t& description)
{
    RequireNode("CDeviceType::AddSupportedDataSetFormat");
    // Only looks the container up and never creates it, which is why the current format has to be
    // added first.
    const msxml::XmlNode formats = SelectBelow(texts::kDataSetFormatsSelection);
    if (!formats) {
        GetLogger().Log(LOG_LEVEL_ERROR, _bstr_t(),
                        FormatLocation(DEVICE_TYPE_SITE("CDeviceType::AddSupportedDataSetFormat")),
                        _bstr_t(texts::kCallAddCurrentFirst), _bstr_t());
        return;
    }
    const msxml::XmlNode supported = CreateElement(texts::kSupported);
    setAttribute(supported, texts::kDataSetId, dataSetId);
    setAttribute(supported, texts::kLevelOfSupport, LevelOfSupportToString(levelOfSupport));
    // Written even when empty, unlike the description of the current format.
    setAttribute(supported, texts::kDescription, description);
    // Appended at the end, so supported formats keep the order of the calls and stay behind
    // fdt:Current.
    CXMLUtilities::AppendXmlChild(formats, supported, false, false);
    modified = true;
}
