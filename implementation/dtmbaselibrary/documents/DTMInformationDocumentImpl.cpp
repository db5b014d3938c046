/*
 * Works directly on one XML document, which holds the whole content; nothing is cached beside it.
 * A template has to be loaded first, as GetXML and the methods that need the root raise an error
 * without a document. Setters write attributes at fixed places, the add methods insert elements,
 * and the device type readers find an element by its position and bind a CDeviceType to it. Except
 * for ContainsDeviceType, which relies on the methods it calls, each operation runs inside a guard
 * that is given its name.
 */
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/TemplateDocument.h"
#include "implementation/dtmbaselibrary/documents/InformationDocumentTexts.h"
#include "platform/com/HResults.h"
#include "platform/msxml/XmlNodeList.h"
#include "platform/msxml/XmlNodeType.h"

#include <string>


CDTMInformationDocumentImpl::CDTMInformationDocumentImpl() = default;
CDTMInformationDocumentImpl::~CDTMInformationDocumentImpl() = default;

void CDTMInformationDocumentImpl::SetFdtVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release,
                                                std::uint32_t build)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::SetFdtVersion"), [&] {
        const std::uint32_t values[] = {major, minor, release, build};
        for (std::size_t part = 0; part < 4; ++part)
            CXMLUtilities::SetAttributeValue(CXMLUtilities::DocumentNode(document), _bstr_t(infotexts::kFdtVersion),
                                             _bstr_t(infotexts::kFdtVersionParts[part]),
                                             CConversions::to_string(static_cast<unsigned long>(values[part])));
    });
}

void CDTMInformationDocumentImpl::GetFdtVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& release,
                                                std::uint32_t& build)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::GetFdtVersion"), [&] {
        // These point at the caller's variables, which are filled one at a time. If a later part
        // fails, the earlier ones already hold their new values.
        std::uint32_t* const values[] = {&major, &minor, &release, &build};
        for (std::size_t part = 0; part < 4; ++part) {
            const _bstr_t text =
                CXMLUtilities::GetNodeValue(CXMLUtilities::DocumentNode(document),
                                            _bstr_t(infotexts::kFdtVersionValues[part]), false);
            *values[part] = CConversions::to_unsigned_long(text);
        }
    });
}

void CDTMInformationDocumentImpl::SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor,
                                                        const _bstr_t& version, const _bstr_t& date)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::SetVersionInformation"), [&] {
        // The order must match kVersionInformationParts. The attributes are written one after
        // another, so a failure part way leaves the earlier ones changed.
        const _bstr_t* const values[] = {&name, &vendor, &version, &date};
        for (std::size_t part = 0; part < 4; ++part)
            CXMLUtilities::SetAttributeValue(CXMLUtilities::DocumentNode(document), _bstr_t(infotexts::kVersionInformation),
                                             _bstr_t(infotexts::kVersionInformationParts[part]), *values[part]);
    });
}

// Makes the list element first if the template has none, then puts the new path into it.
void CDTMInformationDocumentImpl::AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path)
{
    static const char* const method = "CDTMInformationDocumentImpl::AddSchemaPath";
    GuardRethrowing(DTM_CALL_SITE(method), [&] {
        const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
        if (!root)
            RaiseXmlComError(E_POINTER, "The information document is not loaded.");
        // A DOM node gets its namespace when it is created and cannot change it later. Taking it
        // from the root keeps the new elements in the same namespace as the rest of the document.
        const std::string rootNamespace = XmlCall([&] { return document.documentElement().namespaceURI(); });
        msxml::XmlNode paths = XmlCall([&] { return root.selectSingleNode(infotexts::kSchemaPathsSelection); });
        if (!paths) {
            const msxml::XmlNode info = XmlCall([&] { return root.selectSingleNode(infotexts::kDtmInfo); });
            const msxml::XmlNode created = XmlCall(
                [&] { return document.createNode(msxml::XmlNodeType::Element, infotexts::kSchemaPaths, rootNamespace); });
            // The new list goes after the named siblings, not simply at the end, which keeps the
            // child elements of the info element in their fixed order.
            CXMLUtilities::InsertChildAfterNamed(
                info, created,
                {_bstr_t(infotexts::kSchemaPathsPredecessors[0]), _bstr_t(infotexts::kSchemaPathsPredecessors[1])});
            // The list is selected again to prove that it now stands where the path expects it. If
            // it does not, the call throws instead of adding the entry to a node outside the tree.
            paths = XmlCall([&] { return root.selectSingleNode(infotexts::kSchemaPathsSelection); });
            if (!paths)
                throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidXmlFormat, _bstr_t());
        }
        const msxml::XmlNode entry = XmlCall(
            [&] { return document.createNode(msxml::XmlNodeType::Element, infotexts::kSchemaPath, rootNamespace); });
        CXMLUtilities::SetAttributeValue(entry, _bstr_t(), _bstr_t(infotexts::kBusCategoryAttribute), busCategory);
        CXMLUtilities::SetAttributeValue(entry, _bstr_t(), _bstr_t(infotexts::kPathAttribute), path);
        // The new entry goes in front of those already there: adding A and then B leaves B, A.
        CXMLUtilities::AppendXmlChild(paths, entry, false, true);
    });
}

void CDTMInformationDocumentImpl::AddDeviceType(CDeviceType* deviceType)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::AddDeviceType"), [&] {
        // Null is checked before the document, so a null device type is ignored even when nothing
        // is loaded.
        if (deviceType == nullptr)
            return;
        const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
        if (!root)
            RaiseXmlComError(E_POINTER, "The information document is not loaded.");
        // The element itself goes into the tree, so later changes to it show up in this document.
        CXMLUtilities::AppendChildByXPath(root, _bstr_t(infotexts::kDeviceTypesSelection), deviceType->GetNode(), false,
                                          false);
    });
}

_bstr_t CDTMInformationDocumentImpl::GetXML()
{
    return GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::GetXML"), [&] {
        // This method reports a missing document as ClassNotInitialized, whereas AddSchemaPath,
        // AddDeviceType and GetDeviceTypeCount raise E_POINTER in that state.
        if (!document)
            throw CBaseException(DTM_LOCATION("CDTMInformationDocumentImpl::GetXML"),
                                 FrameworkError::ClassNotInitialized, _bstr_t());
        return _bstr_t(XmlCall([&] { return document.xml16(); }));
    });
}

void CDTMInformationDocumentImpl::LoadTemplate(const _bstr_t& xmlText)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::LoadTemplate"), [&] {
        // Loading from text and loading from a file differ only in the source kind; both fill the
        // same member and use the same namespace manager.
        LoadTemplateDocument(document, TemplateSource::Text, xmlText, GetFdtCommonNamespaceManager(),
                             DTM_CALL_SITE("CDTMInformationDocumentImpl::Translate"));
    });
}

void CDTMInformationDocumentImpl::LoadTemplateFromFile(const _bstr_t& path)
{
    GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::LoadTemplateFromFile"), [&] {
        LoadTemplateDocument(document, TemplateSource::File, path, GetFdtCommonNamespaceManager(),
                             DTM_CALL_SITE("CDTMInformationDocumentImpl::Translate"));
    });
}

int CDTMInformationDocumentImpl::GetDeviceTypeCount()
{
    return GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::GetDeviceTypeCount"), [&] {
        const msxml::XmlNode root = CXMLUtilities::DocumentNode(document);
        if (!root)
            RaiseXmlComError(E_POINTER, "The information document is not loaded.");
        return static_cast<int>(XmlCall([&] { return root.selectNodes(infotexts::kDeviceTypes).length(); }));
    });
}

bool CDTMInformationDocumentImpl::GetDeviceTypeAt(int index, CDeviceType& deviceType)
{
    return GuardRethrowing(DTM_CALL_SITE("CDTMInformationDocumentImpl::GetDeviceTypeAt"), [&] {
        // A negative index answers false before the document is looked at. Any other index asks
        // for the count, which raises an error when no document is loaded.
        if (index < 0 || index >= GetDeviceTypeCount())
            return false;
        // The constant leaves a predicate open, and the index and closing bracket complete it:
        // index 2 ends the query with 2]. The index goes in unchanged, counted from 0.
        const std::string query = std::string(infotexts::kDeviceTypeAt) + std::to_string(index) + "]";
        const msxml::XmlNode element = XmlCall([&] { return document.selectSingleNode(query); });
        if (!element)
            return false;
        // The device type is touched only here, so after a false answer it still holds what it
        // held before.
        deviceType.SetNode(document, element, owner);
        return true;
    });
}

// Searches from the first entry and stops at the first match. With the entries (5, A) and (5, B),
// a search for (5, B) passes index 0 because the name differs and returns true at index 1.
bool CDTMInformationDocumentImpl::ContainsDeviceType(CDeviceType& deviceType)
{
    const int count = GetDeviceTypeCount();
    CDeviceType candidate;
    for (int index = 0; index < count; ++index) {
        // One candidate is used for all positions, so without this skip a failed read would
        // compare the element of an earlier position again.
        if (!GetDeviceTypeAt(index, candidate))
            continue;
        if (candidate.GetDtmDevTypeID() == deviceType.GetDtmDevTypeID() &&
            candidate.GetVerInfo_Name() == deviceType.GetVerInfo_Name())
            return true;
    }
    return false;
}
