#pragma once
// Builds a document element by element below a cursor: each added element becomes the current
// one; MoveToParent climbs back so the next element is a sibling.
#include "platform/com/BstrT.h"
#include "platform/com/VariantT.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNode.h"

class CXmlBuilder {
public:
    // A new, empty document. Should it fail to be made, the builder holds no document and every
    // later operation raises a COM error with E_POINTER.
    CXmlBuilder();
    // Continues building below `element` of `document`.
    CXmlBuilder(const msxml::XmlDocument& document, const msxml::XmlNode& element);
    virtual ~CXmlBuilder() = default;

    // The whole document in its `xml` form.
    _bstr_t GetXML() const;
    // Appends below the current element (or as the document's root when there is none) and makes
    // the new element current.
    msxml::XmlNode AddElement(const _bstr_t& name);
    msxml::XmlNode AddElementNS(const _bstr_t& name, const _bstr_t& namespaceUri);
    // Texts and numbers; numbers are written in their invariant text form.
    void SetAttribute(const _bstr_t& name, const _variant_t& value);
    void MoveToParent();

    const msxml::XmlDocument& GetDocument() const { return document; }
    const msxml::XmlNode& GetCurrentElement() const { return currentElement; }

private:
    msxml::XmlNode Append(const msxml::XmlNode& element);
    msxml::XmlDocument& RequireDocument();

    msxml::XmlDocument document{nullptr};
    msxml::XmlNode currentElement;
};
