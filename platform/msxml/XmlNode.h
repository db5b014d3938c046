#pragma once
#include "platform/msxml/XmlNodeType.h"

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace msxml {

class TreeState;
class XmlDocument;
class XmlNodeList;

// A handle to one DOM node (element, attribute, text, CDATA, comment, processing instruction or
// the document itself), with the node operations of an MSXML 3.0 DOM. Copies refer to the same
// node; a default-constructed handle is null. Texts are UTF-8; the *16 forms take and give UTF-16.
// Failures throw XmlError with an HRESULT code.
//
// A namespace declaration ("xmlns", "xmlns:p") is an attribute node here, as in MSXML: it is among
// its element's attributes, createAttribute("xmlns:p") makes one and setAttributeNode puts it on
// an element as a real declaration.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(std::shared_ptr<TreeState> tree, xmlNode* node);
    // A namespace declaration, standing on an element or on none.
    XmlNode(std::shared_ptr<TreeState> tree, xmlNs* declaration);

    explicit operator bool() const { return node_ != nullptr || declaration_ != nullptr; }
    bool operator==(const XmlNode& other) const { return node_ == other.node_ && declaration_ == other.declaration_; }

    XmlNodeType nodeType() const;
    // "#text", "#cdata-section", "#comment", "#document", else the qualified name.
    std::string nodeName() const;
    std::string baseName() const;
    std::string prefix() const;
    std::string namespaceURI() const;

    // The value of an attribute, text, CDATA, comment or processing instruction; none for elements
    // and documents.
    std::optional<std::string> nodeValue() const;
    void setNodeValue(std::string_view value);
    // The text of the node and all its descendants.
    std::string text() const;
    void setText(std::string_view value);
    // The node in MSXML's serialised form.
    std::string xml() const;

    XmlDocument ownerDocument() const;
    XmlNode parentNode() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode previousSibling() const;
    XmlNode nextSibling() const;
    bool hasChildNodes() const;
    XmlNodeList childNodes() const;

    // Attributes of an element: its namespace declarations, then its other attributes, each in
    // document order.
    XmlNodeList attributes() const;
    // By qualified name ("busCategory", "fdt:busCategory"; "xmlns"/"xmlns:p" are declarations).
    std::optional<std::string> getAttribute(std::string_view name) const;
    XmlNode getAttributeNode(std::string_view name) const;
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);
    // Adds an attribute node to an element, replacing one of the same name; answers the replaced one.
    // A declaration that replaces one of the same prefix gives its namespace to the one standing
    // (so the nodes in that namespace follow) and the answer is a copy of the replaced one.
    XmlNode setAttributeNode(const XmlNode& attribute);

    XmlNode appendChild(const XmlNode& child);
    XmlNode insertBefore(const XmlNode& child, const XmlNode& reference);
    XmlNode removeChild(const XmlNode& child);
    XmlNode replaceChild(const XmlNode& newChild, const XmlNode& oldChild);
    XmlNode cloneNode(bool deep) const;

    // Selection in the document's SelectionLanguage with its SelectionNamespaces.
    XmlNodeList selectNodes(std::string_view expression) const;
    XmlNode selectSingleNode(std::string_view expression) const;

    std::u16string nodeName16() const;
    std::u16string text16() const;
    std::u16string xml16() const;
    std::optional<std::u16string> nodeValue16() const;
    std::optional<std::u16string> getAttribute16(std::u16string_view name) const;
    void setAttribute16(std::u16string_view name, std::u16string_view value);
    XmlNodeList selectNodes16(std::u16string_view expression) const;
    XmlNode selectSingleNode16(std::u16string_view expression) const;

    // The line of the source text where the node began (0 for built nodes).
    long sourceLine() const;

    // The libxml2 node; null for a namespace declaration, which is rawDeclaration().
    xmlNode* raw() const { return node_; }
    xmlNs* rawDeclaration() const { return declaration_; }
    const std::shared_ptr<TreeState>& tree() const { return tree_; }

private:
    void requireNode() const;
    // Throws `message` unless this is an element.
    void requireElement(const char* message) const;
    // Selections start at nodes of the tree, not at namespace declarations.
    void requireSelectionContext() const;
    // Puts a declaration of this tree that stands on no element on this element.
    XmlNode setDeclarationNode(xmlNs* declaration);
    XmlNode wrap(xmlNode* node) const { return node ? XmlNode(tree_, node) : XmlNode(); }
    xmlNode* prepareForInsert(const XmlNode& child) const;
    void linkBefore(xmlNode* child, xmlNode* reference) const;

    std::shared_ptr<TreeState> tree_;
    xmlNode* node_ = nullptr;
    xmlNs* declaration_ = nullptr;
};

} // namespace msxml
