/*
 * Reads, edits, copies and extends XML nodes for callers that address them directly or by XPath.
 * The functions keep no state; changes go straight into the document that owns the node. DOM calls
 * mostly run through XmlCall, while a few catch XmlError themselves to report a framework error of
 * their own. Bad arguments raise CBaseException in the functions that read, set, remove, replace
 * or clone, and COM errors in those that append children or describe parameters. A selection that
 * finds nothing is ignored, answered with an empty string or raised, depending on the function and
 * its `required` flag.
 */
#include "implementation/dtmbaselibrary/XMLUtilities.h"

#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"
#include "platform/com/HResults.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNodeList.h"

#include <string>

namespace {

bool isElement(msxml::XmlNode node)
{
    return node && node.nodeType() == msxml::XmlNodeType::Element;
}

// Gives the first match relative to `node`, or a null node when nothing matches, so callers test
// the result before using it.
msxml::XmlNode selectOne(msxml::XmlNode node, const _bstr_t& xpath)
{
    return XmlCall([&] { return node.selectSingleNode16(xpath.view()); });
}

// The value of an attribute or text node as text; nodes without a value (elements) cannot be
// turned into text.
_bstr_t valueAsText(msxml::XmlNode node)
{
    // A missing value differs from an empty one: an attribute written as x="" yields an empty
    // string, and only a node without any value raises.
    const auto value = XmlCall([&] { return node.nodeValue16(); });
    if (!value)
        RaiseXmlComError(DISP_E_TYPEMISMATCH, "The node '" + node.nodeName() + "' has no value.");
    return _bstr_t(std::u16string_view(*value));
}

msxml::XmlDocument ownerOf(msxml::XmlNode node)
{
    // A document node has no owner in the DOM, so passing the document itself raises too.
    msxml::XmlDocument document = XmlCall([&] { return node.ownerDocument(); });
    if (!document)
        RaiseXmlComError(E_POINTER, "The node has no owner document.");
    return document;
}

msxml::XmlNode makeAttribute(msxml::XmlDocument& document, std::string_view name, const _bstr_t& value)
{
    // The attribute belongs to the document but to no element yet; the caller has to attach it
    // with setAttributeNode.
    msxml::XmlNode attribute = XmlCall([&] { return document.createAttribute(name); });
    XmlCall([&] { attribute.setNodeValue(value.toUtf8()); });
    return attribute;
}

// The child `selection` picks below `element`, or a new element `name` appended to it.
msxml::XmlNode childOrNew(msxml::XmlNode element, msxml::XmlDocument& document, const char* selection,
                          const char* name)
{
    // `selection` must be able to find an element called `name`; otherwise each call would append
    // another one instead of reusing the first.
    msxml::XmlNode child = XmlCall([&] { return element.selectSingleNode(selection); });
    if (!child) {
        child = XmlCall([&] { return document.createElement(name); });
        XmlCall([&] { element.appendChild(child); });
    }
    return child;
}

void requireElementArgument(msxml::XmlNode element)
{
    if (!element)
        RaiseXmlComError(E_POINTER, "The parameter description element is null.");
}

} // namespace

msxml::XmlNode CXMLUtilities::DocumentNode(const msxml::XmlDocument& document)
{
    return document ? document.asNode() : msxml::XmlNode();
}

void CXMLUtilities::RemoveXMLAttribute(msxml::XmlNode element, const _bstr_t& name)
{
    static const char* const method = "CXMLUtilities::RemoveXMLAttribute";
    // The null test and the type test are one check, so a document, text or attribute node is
    // refused just like a null one.
    if (!isElement(element))
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    try {
        // Called without XmlCall so that the XmlError arrives here and can be turned into
        // InvalidFunctionArgument.
        element.removeAttribute(name.toUtf8());
    } catch (const msxml::XmlError&) {
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    }
}

void CXMLUtilities::RemoveXMLElement(msxml::XmlNode element)
{
    static const char* const method = "CXMLUtilities::RemoveXMLElement";
    if (!element)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    msxml::XmlNode parent = XmlCall([&] { return element.parentNode(); });
    // Stays null both when the element has no parent and when the parent refuses the removal, so
    // one check below reports either case. A root element can be removed, since its parent is the
    // document.
    msxml::XmlNode removed;
    if (parent) {
        try {
            removed = parent.removeChild(element);
        } catch (const msxml::XmlError&) {
        }
    }
    if (!removed)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
}

void CXMLUtilities::ReplaceXMLElement(msxml::XmlNode oldElement, msxml::XmlNode newNode)
{
    static const char* const method = "CXMLUtilities::ReplaceXMLElement";
    if (!oldElement || !newNode)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    msxml::XmlNode parent = XmlCall([&] { return oldElement.parentNode(); });
    msxml::XmlNode replaced;
    if (parent) {
        try {
            // replaceChild takes the new node first, the reverse of this function's own parameter
            // order. As in RemoveXMLElement, a null result stands for a missing parent as well as
            // for a refused replacement.
            replaced = parent.replaceChild(newNode, oldElement);
        } catch (const msxml::XmlError&) {
        }
    }
    if (!replaced)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
}

void CXMLUtilities::SetNodeValueByXPath(msxml::XmlNode node, const _bstr_t& xpath, const _bstr_t& value)
{
    // Setting is lenient: a null node or a path that selects nothing leaves the document unchanged
    // and raises nothing, unlike GetNodeValue, which rejects a null node.
    if (!node)
        return;
    msxml::XmlNode target = selectOne(node, xpath);
    if (target)
        XmlCall([&] { target.setNodeValue(value.toUtf8()); });
}

_bstr_t CXMLUtilities::GetNodeValue(msxml::XmlNode node, const _bstr_t& xpath, bool required)
{
    static const char* const method = "CXMLUtilities::GetNodeValue";
    if (!node)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    msxml::XmlNode selected = selectOne(node, xpath);
    if (!selected) {
        if (required)
            throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidXPath, xpath);
        return _bstr_t();
    }
    // `required` governs only the case of no match. A path that selects an element raises a type
    // mismatch even when `required` is false; its text has to be addressed through a path such as
    // "text()".
    return valueAsText(selected);
}

_bstr_t CXMLUtilities::GetAttributeValue(msxml::XmlNode node, const _bstr_t& xpath,
                                         const _bstr_t& attributeName, bool required)
{
    static const char* const method = "CXMLUtilities::GetAttributeValue";
    if (!node)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    // An empty path means the node itself. Whatever is chosen must be an element, and any other
    // kind of node is treated as if the path had found nothing.
    msxml::XmlNode candidate = xpath.length() != 0 ? selectOne(node, xpath) : node;
    msxml::XmlNode element = isElement(candidate) ? candidate : msxml::XmlNode();
    if (!element) {
        if (required)
            throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidXPath, xpath);
        return _bstr_t();
    }
    const msxml::XmlNodeList attributes = XmlCall([&] { return element.attributes(); });
    for (msxml::XmlNode attribute : attributes) {
        const _bstr_t baseName(attribute.baseName().c_str());
        const _bstr_t nodeName(attribute.nodeName().c_str());
        // Either form of the name matches, so "type" finds both type and dt:type, while "dt:type"
        // finds only the prefixed one. With several candidates the first in attribute order wins.
        if (attributeName == baseName || attributeName == nodeName)
            return valueAsText(attribute);
    }
    if (required)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::MissingXmlAttribute, attributeName);
    return _bstr_t();
}

void CXMLUtilities::SetAttributeValue(msxml::XmlNode node, const _bstr_t& xpath, const _bstr_t& attributeName,
                                      const _bstr_t& value)
{
    static const char* const method = "CXMLUtilities::SetAttributeValue";
    if (!node)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    msxml::XmlNode target = xpath.length() != 0 ? selectOne(node, xpath) : node;
    // A path without a match is silently ignored here, and no element is created for it.
    if (!target)
        return;
    msxml::XmlNode existing = selectOne(target, _bstr_t(xmltexts::kAttributeSelectionPrefix) + attributeName);
    // An attribute already present is changed in place; a new one is created only when the
    // selection finds none.
    if (existing) {
        XmlCall([&] { existing.setNodeValue(value.toUtf8()); });
        return;
    }
    // The target decides the document: the node given may be the document itself.
    msxml::XmlDocument document = ownerOf(target);
    msxml::XmlNode attribute = makeAttribute(document, attributeName.toUtf8(), value);
    XmlCall([&] { target.setAttributeNode(attribute); });
}

msxml::XmlNode CXMLUtilities::AppendXmlChild(msxml::XmlNode parent, msxml::XmlNode child, bool clone,
                                             bool insertFirst)
{
    if (!parent)
        RaiseXmlComError(E_POINTER, "The parent node is null.");
    msxml::XmlNode node = child;
    if (clone) {
        if (!child)
            RaiseXmlComError(E_POINTER, "The child node is null.");
        // The deep copy leaves the original where it is. Without `clone` the node itself is
        // inserted, which in the DOM moves it away from any parent it has, so callers that need
        // the inserted node should use the returned one.
        node = XmlCall([&] { return child.cloneNode(true); });
    }
    return XmlCall([&] {
        msxml::XmlNode first = parent.firstChild();
        // An empty parent has no first child to insert before, so `insertFirst` then falls back to
        // appending, with the same result.
        return insertFirst && first ? parent.insertBefore(node, first) : parent.appendChild(node);
    });
}

msxml::XmlNode CXMLUtilities::AppendChildByXPath(msxml::XmlNode node, const _bstr_t& xpath,
                                                 msxml::XmlNode child, bool clone, bool insertFirst)
{
    if (!node)
        RaiseXmlComError(E_POINTER, "The node is null.");
    msxml::XmlNode parent = selectOne(node, xpath);
    // Checked here so that the error names the path, rather than leaving AppendXmlChild to report
    // only a null parent.
    if (!parent)
        RaiseXmlComError(E_POINTER, "'" + xpath.toUtf8() + "' selects nothing.");
    return AppendXmlChild(parent, child, clone, insertFirst);
}

void CXMLUtilities::InsertChildAfterNamed(msxml::XmlNode parent, msxml::XmlNode child,
                                          const std::vector<_bstr_t>& names)
{
    if (!parent)
        RaiseXmlComError(E_POINTER, "The parent node is null.");
    XmlCall([&] {
        // Walks over the leading children whose names are listed and stops at the first that is
        // not. With names A and B and children A, comment, B, C, A, the new child goes before C;
        // the later A is never reached. If every child is passed over, or there are none, the new
        // child is appended.
        msxml::XmlNode position = parent.firstChild();
        for (; position; position = position.nextSibling()) {
            const std::string nodeName = position.nodeName();
            // Comments never end the run, so one standing between two listed elements does not
            // pull the insertion point forward.
            if (nodeName == xmltexts::kCommentNodeName)
                continue;
            const _bstr_t fullName(nodeName.c_str());
            const _bstr_t baseName(position.baseName().c_str());
            bool named = false;
            for (const _bstr_t& name : names)
                named = named || name == fullName || name == baseName;
            if (!named)
                break;
        }
        if (position)
            parent.insertBefore(child, position);
        else
            parent.appendChild(child);
    });
}

msxml::XmlNode CXMLUtilities::CloneNode(msxml::XmlNode source, const _bstr_t& newName)
{
    static const char* const method = "CXMLUtilities::CloneNode";
    if (!source)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::InvalidFunctionArgument, _bstr_t());
    // Only the outermost element can be renamed: the recursive calls below pass an empty name,
    // which makes each descendant keep its own.
    const std::string name = newName.length() != 0 ? newName.toUtf8() : source.nodeName();
    msxml::XmlDocument document = ownerOf(source);
    msxml::XmlNode copy;
    try {
        // The copy is created in the source's own document and namespace and returned without a
        // parent, so the caller has to insert it. A name the document rejects leaves `copy` null
        // and ends in UnknownError.
        copy = document.createNode(msxml::XmlNodeType::Element, name, source.namespaceURI());
    } catch (const msxml::XmlError&) {
    }
    if (!copy)
        throw CBaseException(DTM_LOCATION(method), FrameworkError::UnknownError, _bstr_t(xmltexts::kCreateNodeFailed));
    XmlCall([&] {
        // Attributes are rebuilt one by one under their full names, since a node already attached
        // to the source cannot also belong to the copy.
        for (msxml::XmlNode attribute : source.attributes())
            copy.setAttributeNode(makeAttribute(document, attribute.nodeName(),
                                                _bstr_t(attribute.nodeValue().value_or(std::string()).c_str())));
    });
    msxml::XmlNodeList children = XmlCall([&] { return source.childNodes(); });
    // The list is read through its internal cursor, so it is rewound to make nextNode start at the
    // first child.
    children.reset();
    for (msxml::XmlNode child = children.nextNode(); child; child = children.nextNode()) {
        // Text, comments and the like have no element form; they are copied as they are, so no
        // content of the subtree is lost or makes the copy fail.
        msxml::XmlNode childCopy = isElement(child) ? CloneNode(child, _bstr_t())
                                                          : XmlCall([&] { return child.cloneNode(true); });
        XmlCall([&] { copy.appendChild(childCopy); });
    }
    return copy;
}

void CXMLUtilities::SetNumericRangeValidator(msxml::XmlNode element, bool isDouble, const _variant_t& min,
                                             const _variant_t& max)
{
    requireElementArgument(element);
    msxml::XmlDocument document = ownerOf(element);
    // An existing validator is reused, so a second call overwrites its type and limits instead of
    // adding a rival range.
    msxml::XmlNode validator =
        childOrNew(element, document, xmltexts::kValidatorSelection, xmltexts::kValidatorElement);
    // The limits are stored as the text the variants convert to. Their order is not compared here,
    // so the caller must pass the lower limit as `min`.
    const _bstr_t minText = static_cast<_bstr_t>(min);
    const _bstr_t maxText = static_cast<_bstr_t>(max);
    XmlCall([&] {
        validator.setAttribute(xmltexts::kValidatorType,
                               isDouble ? xmltexts::kNumericRangeDouble : xmltexts::kNumericRange);
        validator.setAttribute(xmltexts::kValidatorMin, minText.toUtf8());
        validator.setAttribute(xmltexts::kValidatorMax, maxText.toUtf8());
    });
}

void CXMLUtilities::AddChoice(msxml::XmlNode element, const _bstr_t& caption, const _bstr_t& tag)
{
    requireElementArgument(element);
    msxml::XmlDocument document = ownerOf(element);
    // The list element is created on the first call and shared by later ones. Each call adds one
    // more choice at its end, so call order becomes list order, and a repeated caption or tag
    // produces a second entry.
    msxml::XmlNode choices =
        childOrNew(element, document, xmltexts::kChoiceListSelection, xmltexts::kChoiceListElement);
    msxml::XmlNode choice = XmlCall([&] { return document.createElement(xmltexts::kChoiceElement); });
    XmlCall([&] {
        choices.appendChild(choice);
        choice.setAttributeNode(makeAttribute(document, xmltexts::kChoiceCaption, caption));
        choice.setAttributeNode(makeAttribute(document, xmltexts::kChoiceTag, tag));
    });
}
