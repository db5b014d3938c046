/*
 * Strips or rewrites the tags selected by filtertexts in parameter, information and functions
 * documents. Each filter for a text hands its rules and the matching method of the next filter to
 * FilterDocument, which parses the text, lets the rules change the tree in place, writes it back
 * and passes it on. Device types occur in two of the document kinds and share one rule set.
 * Removals and replacements go through three base class helpers that pair the edit with a log
 * entry.
 */
#include "implementation/dtmbaselibrary/documents/XMLTagFilter.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/TagFilterTexts.h"
#include "platform/com/HResults.h"
#include "platform/msxml/XmlNodeList.h"

#include <algorithm>
#include <iterator>

namespace texts = filtertexts;

namespace {

msxml::XmlNodeList selectAll(const msxml::XmlNode& node, const char* selection)
{
    return XmlCall([&] { return node.selectNodes(selection); });
}

msxml::XmlNode selectFirst(const msxml::XmlNode& node, const char* selection)
{
    return XmlCall([&] { return node.selectSingleNode(selection); });
}

_bstr_t quoted(const _bstr_t& text)
{
    return _bstr_t("\"") + text + "\"";
}

// A null node gives an empty name, so a log text can be built without a test at the caller.
_bstr_t nameOf(const msxml::XmlNode& node)
{
    return node ? _bstr_t(XmlCall([&] { return node.nodeName16(); })) : _bstr_t();
}

// Takes the array by reference so that its length is known. The whole text must match; an empty
// one equals no entry of the lists used here.
template <std::size_t N>
bool isOneOf(const _bstr_t& text, const char* const (&values)[N])
{
    return std::any_of(std::begin(values), std::end(values), [&](const char* value) { return text == value; });
}

_bstr_t applicationIdOf(const msxml::XmlNode& element)
{
    return CXMLUtilities::GetAttributeValue(element, _bstr_t(texts::kApplicationIdChild),
                                            _bstr_t(texts::kApplicationIdAttribute), false);
}

msxml::XmlNode loadUnvalidated(const _bstr_t& text)
{
    // A null result becomes a COM error here, so the rules can select from the returned node
    // without testing it.
    const msxml::XmlDocument document = GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
    if (!document)
        RaiseXmlComError(E_POINTER, "No document was loaded.");
    return document.asNode();
}

} // namespace

_bstr_t CXMLTagFilterBase::Tag() const
{
    // A filter without an owner logs under an empty tag.
    return owner != nullptr ? owner->GetTag() : _bstr_t();
}

void CXMLTagFilterBase::RemoveXMLAttribute(msxml::XmlNode element, const _bstr_t& attributeName,
                                           const _bstr_t& documentName, long level)
{
    static const char* const method = "CXMLTagFilterBase::RemoveXMLAttribute";
    const _bstr_t tag = Tag();
    GuardLogging(tag, DTM_CALL_SITE(method), [&] {
        CXMLUtilities::RemoveXMLAttribute(element, attributeName);
        GetLogger().Log(level, tag, DTM_LOCATION(method),
                        "Removed attribute " + quoted(attributeName) + " from node " + quoted(nameOf(element)) +
                            " in " + documentName,
                        _bstr_t());
    });
}

void CXMLTagFilterBase::RemoveXMLElement(msxml::XmlNode element, const _bstr_t& documentName, long level)
{
    static const char* const method = "CXMLTagFilterBase::RemoveXMLElement";
    const _bstr_t tag = Tag();
    GuardLogging(tag, DTM_CALL_SITE(method), [&] {
        CXMLUtilities::RemoveXMLElement(element);
        // The handle still refers to the detached node, so its name can be read after the removal.
        GetLogger().Log(level, tag, DTM_LOCATION(method),
                        "Removed element " + quoted(nameOf(element)) + " from " + documentName, _bstr_t());
    });
}

void CXMLTagFilterBase::ReplaceXMLElement(msxml::XmlNode oldElement, msxml::XmlNode newElement,
                                          const _bstr_t& documentName, long level)
{
    static const char* const method = "CXMLTagFilterBase::ReplaceXMLElement";
    const _bstr_t tag = Tag();
    GuardLogging(tag, DTM_CALL_SITE(method), [&] {
        CXMLUtilities::ReplaceXMLElement(oldElement, newElement);
        GetLogger().Log(level, tag, DTM_LOCATION(method),
                        "Replaced element " + quoted(nameOf(oldElement)) + " with " + quoted(nameOf(newElement)) +
                            " from " + documentName,
                        _bstr_t());
    });
}

void CXMLTagFilter_1_2::FilterDocument(_bstr_t& text, const CallSite& site, Rules rules, NextFilter nextFilter)
{
    // The caller's text is overwritten only after parsing and all rules have gone through, so an
    // exception before that leaves it as it came and skips the next filter. The next filter gets
    // the finished text, and if it throws, the result of this one is already in place.
    GuardLogging(Tag(), site, [&] {
        const msxml::XmlNode document = loadUnvalidated(text);
        (this->*rules)(document);
        text = _bstr_t(XmlCall([&] { return document.xml16(); }));
        (next.*nextFilter)(text);
    });
}

void CXMLTagFilter_1_2::FilterParameterDocument(_bstr_t& text)
{
    // Rules and next method must be of the same document kind, or the next filter would look for
    // the wrong tags; the same holds for the two filters below.
    FilterDocument(text, DTM_CALL_SITE("CXMLTagFilter_1_2::FilterParameterDocument"),
                   &CXMLTagFilter_1_2::ApplyParameterRules, &CXMLTagFilterBase::FilterParameterDocument);
}

void CXMLTagFilter_1_2::FilterInformationDocument(_bstr_t& text)
{
    FilterDocument(text, DTM_CALL_SITE("CXMLTagFilter_1_2::FilterInformationDocument"),
                   &CXMLTagFilter_1_2::ApplyInformationRules, &CXMLTagFilterBase::FilterInformationDocument);
}

void CXMLTagFilter_1_2::FilterFunctionsDocument(_bstr_t& text)
{
    FilterDocument(text, DTM_CALL_SITE("CXMLTagFilter_1_2::FilterFunctionsDocument"),
                   &CXMLTagFilter_1_2::ApplyFunctionsRules, &CXMLTagFilterBase::FilterFunctionsDocument);
}

void CXMLTagFilter_1_2::FilterDeviceType(msxml::XmlNode element)
{
    // An absent device type is accepted, since the parameter rules pass the result of a selection
    // that may find nothing.
    if (!element)
        return;
    // Changes the node in place and calls no next filter; passing on is left to FilterDocument,
    // which serialises the whole tree.
    GuardLogging(Tag(), DTM_CALL_SITE("CXMLTagFilter_1_2::FilterDeviceType"), [&] { ApplyDeviceTypeRules(element); });
}

void CXMLTagFilter_1_2::ApplyParameterRules(const msxml::XmlNode& document)
{
    const _bstr_t name(texts::kParameterDocument);
    RemoveXMLAttribute(selectFirst(document, texts::kRoot), _bstr_t(texts::kModifiedInDevice), name, LOG_LEVEL_INFO);
    FilterDeviceType(selectFirst(document, texts::kRootDeviceType));
    for (const msxml::XmlNode& information : selectAll(document, texts::kChannelInformation))
        RemoveXMLElement(information, name, LOG_LEVEL_INFO);
    // Only the first bus information of the device stays: of three, items 1 and 2 go. The loop
    // counts on the list keeping its length and positions while nodes are removed.
    const msxml::XmlNodeList deviceBusInformation = selectAll(document, texts::kDeviceBusInformation);
    for (std::size_t index = 1; index < deviceBusInformation.length(); ++index)
        RemoveXMLElement(deviceBusInformation.item(index), name, LOG_LEVEL_WARNING);
    // Selected anew after the surplus is gone, so just the remaining ones are worked on, including
    // those outside DtmDevice.
    for (const msxml::XmlNode& busInformation : selectAll(document, texts::kBusInformation)) {
        RemoveXMLAttribute(busInformation, _bstr_t(texts::kBusCategoryAttribute), name, LOG_LEVEL_INFO);
        const msxml::XmlNode redundancy = selectFirst(busInformation, texts::kBusRedundancy);
        if (redundancy)
            RemoveXMLElement(redundancy, name, LOG_LEVEL_INFO);
        // Counted across the three address kinds: a SlaveAddress followed by a MasterSlaveBus
        // stays, and the MasterSlaveBus goes.
        const msxml::XmlNodeList addresses = selectAll(busInformation, texts::kBusAddresses);
        for (std::size_t index = 1; index < addresses.length(); ++index)
            RemoveXMLElement(addresses.item(index), name, LOG_LEVEL_WARNING);
    }
    // Runs after the channel information was removed, so only what lay outside of it is still
    // found and logged.
    for (const char* selection : {texts::kSemanticInformation, texts::kRawValues, texts::kRangeData})
        for (const msxml::XmlNode& element : selectAll(document, selection))
            RemoveXMLElement(element, name, LOG_LEVEL_INFO);
}

void CXMLTagFilter_1_2::ApplyInformationRules(const msxml::XmlNode& document)
{
    const _bstr_t name(texts::kInformationDocument);
    const msxml::XmlNode schemaPaths = selectFirst(document, texts::kSchemaPaths);
    if (schemaPaths)
        RemoveXMLElement(schemaPaths, name, LOG_LEVEL_INFO);
    const msxml::XmlNode version = selectFirst(document, texts::kFdtVersion);
    RemoveXMLAttribute(version, _bstr_t(texts::kRelease), name, LOG_LEVEL_INFO);
    RemoveXMLAttribute(version, _bstr_t(texts::kBuild), name, LOG_LEVEL_INFO);
    for (const msxml::XmlNode& deviceType : selectAll(document, texts::kDeviceTypes))
        FilterDeviceType(deviceType);
}

// Builds the replacement on a copy under the new name and leaves the original in the tree until
// the caller swaps them. The application id moves from the child element into the label: a
// StandardFunction with the id fdtCalibration yields a Function labelled fdtCalibration.
msxml::XmlNode CXMLTagFilter_1_2::RewriteStandardFunction(const msxml::XmlNode& element,
                                                          const _bstr_t& applicationId, const char* newName)
{
    const _bstr_t name(texts::kFunctionsDocument);
    msxml::XmlNode copy = CXMLUtilities::CloneNode(element, _bstr_t(newName));
    CXMLUtilities::SetAttributeValue(copy, _bstr_t(texts::kSelf), _bstr_t(texts::kLabel), applicationId);
    const msxml::XmlNode idElement = selectFirst(copy, texts::kApplicationIdChild);
    if (idElement)
        RemoveXMLElement(idElement, name, LOG_LEVEL_WARNING);
    return copy;
}

void CXMLTagFilter_1_2::ApplyFunctionsRules(const msxml::XmlNode& document)
{
    const _bstr_t name(texts::kFunctionsDocument);
    RemoveXMLAttribute(selectFirst(document, texts::kRoot), _bstr_t(texts::kDefaultFunctionId), name,
                       LOG_LEVEL_INFO);
    for (const msxml::XmlNode& list : selectAll(document, texts::kFunctionLists))
        RemoveXMLAttribute(list, _bstr_t(texts::kModuleId), name, LOG_LEVEL_INFO);
    // Lists come before single functions. Replacing a list puts a copy of its contents into the
    // document, so functions selected earlier would belong to the replaced original and their
    // rewriting would be lost.
    for (const msxml::XmlNode& list : selectAll(document, texts::kStandardFunctions)) {
        const _bstr_t applicationId = applicationIdOf(list);
        // An element with any other id stays under its old name.
        if (!isOneOf(applicationId, texts::kStandardApplicationIds))
            continue;
        ReplaceXMLElement(list, RewriteStandardFunction(list, applicationId, texts::kFunctions), name,
                          LOG_LEVEL_WARNING);
    }
    for (const msxml::XmlNode& function : selectAll(document, texts::kStandardFunction)) {
        const _bstr_t applicationId = applicationIdOf(function);
        if (!isOneOf(applicationId, texts::kStandardApplicationIds))
            continue;
        msxml::XmlNode copy = RewriteStandardFunction(function, applicationId, texts::kFunction);
        // An attribute that is absent is skipped, so no empty counterpart is created. With
        // printableStandardFunction="1" the copy ends up with printable="1" and without the old
        // name.
        for (const auto& renamed : texts::kRenamedAttributes) {
            const msxml::XmlNode attribute = selectFirst(copy, renamed.selection);
            if (!attribute)
                continue;
            const _bstr_t value = CXMLUtilities::GetNodeValue(copy, _bstr_t(renamed.selection), false);
            CXMLUtilities::SetAttributeValue(copy, _bstr_t(texts::kSelf), _bstr_t(renamed.to), value);
            RemoveXMLAttribute(copy, _bstr_t(renamed.from), name, LOG_LEVEL_WARNING);
        }
        ReplaceXMLElement(function, copy, name, LOG_LEVEL_WARNING);
    }
    // Comes last so that functions just created from standard ones are covered as well.
    for (const msxml::XmlNode& idElement : selectAll(document, texts::kFunctionApplicationIds)) {
        // Here the id is read from the selected element itself, not from a child as in
        // applicationIdOf.
        const _bstr_t applicationId = CXMLUtilities::GetAttributeValue(
            idElement, _bstr_t(), _bstr_t(texts::kApplicationIdAttribute), false);
        if (isOneOf(applicationId, texts::kStandardApplicationIds))
            RemoveXMLElement(idElement, name, LOG_LEVEL_WARNING);
    }
}

void CXMLTagFilter_1_2::ApplyDeviceTypeRules(const msxml::XmlNode& element)
{
    const _bstr_t name(texts::kDeviceTypeDocument);
    RemoveXMLAttribute(element, _bstr_t(texts::kDeviceTypeInformationPath), name, LOG_LEVEL_INFO);
    // Only ids from the 1.2.1 list are dropped: universal goes, while an id not listed there
    // stays.
    const _bstr_t classification =
        CXMLUtilities::GetAttributeValue(element, _bstr_t(), _bstr_t(texts::kClassificationId), false);
    if (isOneOf(classification, texts::kFdt121ClassificationIds))
        RemoveXMLAttribute(element, _bstr_t(texts::kClassificationId), name, LOG_LEVEL_INFO);
    RemoveXMLAttribute(element, _bstr_t(texts::kDtmDevTypeId), name, LOG_LEVEL_INFO);
    RemoveXMLAttribute(element, _bstr_t(texts::kDtmDevTypeIdVersion), name, LOG_LEVEL_INFO);
    for (const msxml::XmlNode& layer : selectAll(element, texts::kPhysicalLayers))
        RemoveXMLElement(layer, name, LOG_LEVEL_INFO);

    // At most one icon survives. The first without a graphic state is preferred and the others go,
    // whatever their position; without such an icon the first one stays and loses its state
    // attribute. Three icons with different states thus end as the first alone, now plain.
    const msxml::XmlNodeList icons = selectAll(element, texts::kDeviceIcons);
    const msxml::XmlNode plainIcon = selectFirst(element, texts::kPlainDeviceIcon);
    if (plainIcon) {
        for (const msxml::XmlNode& icon : icons)
            if (icon != plainIcon)
                RemoveXMLElement(icon, name, LOG_LEVEL_INFO);
    } else if (!icons.empty()) {
        RemoveXMLAttribute(icons.item(0), _bstr_t(texts::kDeviceGraphicState), name, LOG_LEVEL_INFO);
        for (std::size_t index = 1; index < icons.length(); ++index)
            RemoveXMLElement(icons.item(index), name, LOG_LEVEL_INFO);
    }

    const msxml::XmlNode documents = selectFirst(element, texts::kDtmDocuments);
    if (documents)
        RemoveXMLElement(documents, name, LOG_LEVEL_INFO);
    for (const msxml::XmlNode& bitmap : selectAll(element, texts::kDeviceBitmaps))
        RemoveXMLElement(bitmap, name, LOG_LEVEL_INFO);
    // Just the first match of each selection is removed, unlike the bitmaps above, where each
    // match goes.
    for (const char* selection : {texts::kClassificationIds, texts::kDataSetFormats, texts::kDeviceTypeVariants}) {
        const msxml::XmlNode found = selectFirst(element, selection);
        if (found)
            RemoveXMLElement(found, name, LOG_LEVEL_INFO);
    }
}
