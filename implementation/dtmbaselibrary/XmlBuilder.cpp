/*
 * Grows a DOM tree at a cursor. Both element-adding methods create a node from the held document
 * and pass it to Append, which links it in and moves the cursor onto it, so that attributes set
 * next land on the new element. Failures of the DOM calls made through XmlCall leave as
 * _com_error.
 */
#include "implementation/dtmbaselibrary/XmlBuilder.h"

#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/com/HResults.h"

#include <new>

CXmlBuilder::CXmlBuilder()
{
    try {
        document = msxml::XmlDocument();
    } catch (const msxml::XmlError&) {
        document = msxml::XmlDocument(nullptr);
    } catch (const std::bad_alloc&) {
        document = msxml::XmlDocument(nullptr);
    }
}

CXmlBuilder::CXmlBuilder(const msxml::XmlDocument& document, const msxml::XmlNode& element)
    : document(document), currentElement(element)
{
}

msxml::XmlDocument& CXmlBuilder::RequireDocument()
{
    if (!document)
        RaiseXmlComError(E_POINTER, "The builder has no document.");
    return document;
}

_bstr_t CXmlBuilder::GetXML() const
{
    if (!document)
        RaiseXmlComError(E_POINTER, "The builder has no document.");
    return XmlCall([&] { return _bstr_t(std::u16string_view(document.xml16())); });
}

msxml::XmlNode CXmlBuilder::Append(const msxml::XmlNode& element)
{
    XmlCall([&] {
        // Without a cursor the element goes to document level. That is the case for the first
        // element and again once MoveToParent has climbed past the root.
        if (currentElement)
            currentElement.appendChild(element);
        else
            document.asNode().appendChild(element);
    });
    // The cursor moves only after the append has succeeded; if it throws, building can go on at
    // the old element.
    currentElement = element;
    return element;
}

msxml::XmlNode CXmlBuilder::AddElement(const _bstr_t& name)
{
    msxml::XmlDocument& doc = RequireDocument();
    return Append(XmlCall([&] { return doc.createElement(name.toUtf8()); }));
}

msxml::XmlNode CXmlBuilder::AddElementNS(const _bstr_t& name, const _bstr_t& namespaceUri)
{
    msxml::XmlDocument& doc = RequireDocument();
    return Append(XmlCall(
        [&] { return doc.createNode(msxml::XmlNodeType::Element, name.toUtf8(), namespaceUri.toUtf8()); }));
}

void CXmlBuilder::SetAttribute(const _bstr_t& name, const _variant_t& value)
{
    if (!currentElement)
        RaiseXmlComError(E_POINTER, "The builder has no current element.");
    const _bstr_t text = static_cast<_bstr_t>(value);
    XmlCall([&] { currentElement.setAttribute(name.toUtf8(), text.toUtf8()); });
}

void CXmlBuilder::MoveToParent()
{
    if (!currentElement)
        return;
    const msxml::XmlNode parent = XmlCall([&] { return currentElement.parentNode(); });
    // The root's parent is the document node, which is no element, so climbing from the root
    // clears the cursor. With b inside root a, the first call from b leads to a and the second to
    // no element.
    currentElement = parent && parent.nodeType() == msxml::XmlNodeType::Element ? parent : msxml::XmlNode();
}
