/*
 * Builds the documentation as an XML tree with two cursors, the current list and the last
 * variable. CreateDocument loads the template and puts the list cursor on its top list; pushing
 * and popping move that cursor down and up and clear the variable cursor. Adding a variable sets
 * the variable cursor, and flags and ranges are then written to that variable. New elements are
 * placed behind named siblings and not just appended, which keeps lists ahead of variables
 * whatever the order of the calls.
 */
#include "implementation/dtmbaselibrary/base/Documentation.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/base/DocumentationTexts.h"
#include "platform/msxml/XmlNodeList.h"

#include <vector>

namespace texts = DocumentationTexts;

namespace {

[[noreturn]] void RaiseNotInitialized(const char* method)
{
    throw CBaseException(DTM_LOCATION(method), FrameworkError::ClassNotInitialized, _bstr_t());
}

// Below the parent, after its leading children of the listed names; answers the child.
msxml::XmlNode Place(const msxml::XmlNode& parent, const msxml::XmlNode& child, std::initializer_list<const char*> leading)
{
    std::vector<_bstr_t> names;
    for (const char* name : leading)
        names.emplace_back(name);
    CXMLUtilities::InsertChildAfterNamed(parent, child, names);
    return child;
}

} // namespace

void CDocumentation::CreateDocument(const _bstr_t& title, const _bstr_t& name)
{
    document = GetXMLLoader().LoadFromString(_bstr_t(texts::Template), false, GetFdtCommonNamespaceManager());
    const msxml::XmlNode root = document.asNode();
    CXMLUtilities::SetAttributeValue(root, _bstr_t(texts::Root), _bstr_t(texts::Title), title);
    CXMLUtilities::SetAttributeValue(root, _bstr_t(texts::TopList), _bstr_t(texts::Name), name);
    // The search takes the first match in document order, which is the template's top list.
    currentList = XmlCall([&] { return document.selectSingleNode(texts::FirstList); });
    // Clears the variable of a document made before, so that a flag or range cannot land in the
    // replaced tree.
    lastVariable = msxml::XmlNode();
}

msxml::XmlNode CDocumentation::NewElement(const char* name)
{
    // The namespace is the template's default one, so list and variable names go without a prefix.
    return XmlCall([&] { return document.createNode(msxml::XmlNodeType::Element, name, texts::Namespace); });
}

msxml::XmlNode CDocumentation::NewRangeElement(const char* name)
{
    return XmlCall([&] { return document.createElement(name); });
}

void CDocumentation::PushVariableList(const _bstr_t& name)
{
    if (!document)
        RaiseNotInitialized("CDocumentation::PushVariableList");
    // A nested list goes behind the lists already there but ahead of the variables: with lists A
    // and B and variable v, a new C gives A, B, C, v. Without a current list it goes below the
    // root, behind the version information, the classification ids and other lists.
    msxml::XmlNode list =
        currentList ? Place(currentList, NewElement(texts::List), {texts::List})
                    : Place(XmlCall([&] { return document.documentElement(); }), NewElement(texts::List),
                            {texts::VersionInformation, texts::ClassificationIds, texts::List});
    XmlCall([&] { list.setAttribute(texts::Name, name.toUtf8()); });
    currentList = list;
    lastVariable = msxml::XmlNode();
}

void CDocumentation::PopVariableList()
{
    if (currentList) {
        // The parent's name tells whether there is a level to go up to. From a nested list the
        // parent is another DocumentVariables and becomes current; from the top list it is FDT, so
        // the search leads back to the top list.
        const msxml::XmlNode parent = XmlCall([&] { return currentList.parentNode(); });
        if (parent && parent.nodeType() == msxml::XmlNodeType::Element && parent.nodeName() == texts::List)
            currentList = parent;
        else
            currentList = XmlCall([&] { return document.selectSingleNode(texts::FirstList); });
    }
    lastVariable = msxml::XmlNode();
}

void CDocumentation::AddDocumentVariable(const _bstr_t& name, const _bstr_t& display, long status)
{
    if (!document || !currentList)
        RaiseNotInitialized("CDocumentation::AddDocumentVariable");
    // Both names are listed as leading, so the variable lands behind all nested lists and earlier
    // variables.
    msxml::XmlNode variable = Place(currentList, NewElement(texts::Variable), {texts::List, texts::Variable});
    XmlCall([&] {
        variable.setAttribute(texts::Name, name.toUtf8());
        variable.setAttribute(texts::Display, display.toUtf8());
    });
    // Has to be set before the next call, because SetStatusFlag writes to lastVariable and would
    // otherwise flag the previous variable or raise.
    lastVariable = variable;
    SetStatusFlag(status);
}

void CDocumentation::SetStatusFlag(long status)
{
    if (!lastVariable)
        RaiseNotInitialized("CDocumentation::SetStatusFlag");
    // Tested after the variable check, so a call without a variable raises even for status 0.
    if (status == 0)
        return;
    XmlCall([&] { lastVariable.setAttribute(texts::StatusFlag, StatusToString(status).toUtf8()); });
}

void CDocumentation::AddRange(const _bstr_t& lowerBound, const _bstr_t& upperBound)
{
    if (!lastVariable)
        RaiseNotInitialized("CDocumentation::AddRange");
    // One bound is enough for a range: "5" with an empty upper bound still writes both elements,
    // the upper one with an empty number.
    if (lowerBound.length() == 0 && upperBound.length() == 0)
        return;
    const msxml::XmlNode ranges = Place(lastVariable, NewRangeElement(texts::Ranges), {texts::Unit});
    const msxml::XmlNode range = Place(ranges, NewRangeElement(texts::Range), {});
    const auto bound = [&](const char* boundName, const _bstr_t& value) {
        // Naming LowerRange as leading puts the upper bound behind the lower one. Bounds "0" and
        // "100" give a Range with LowerRange/NumberData number='0', then UpperRange/NumberData
        // number='100'.
        const msxml::XmlNode boundElement = Place(range, NewRangeElement(boundName), {texts::LowerRange});
        msxml::XmlNode number = Place(boundElement, NewRangeElement(texts::NumberData), {});
        XmlCall([&] { number.setAttribute(texts::Number, value.toUtf8()); });
    };
    bound(texts::LowerRange, lowerBound);
    bound(texts::UpperRange, upperBound);
}

_bstr_t CDocumentation::GetXML() const
{
    if (!document)
        return _bstr_t(u"");
    return _bstr_t(std::u16string_view(XmlCall([&] { return document.xml16(); })));
}
