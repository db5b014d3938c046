/*
 * Holds the state of a DOM document in a DocumentShared record: the current tree, the parse error,
 * the source URL and the properties. Every load ends by putting a new tree in place, an empty one
 * on failure, while the properties object stays the same and carries its settings to the next
 * load. Text and file loading meet in parseInto, which parses, optionally validates, and only then
 * publishes the tree. The create methods build libxml2 nodes that belong to the current tree but
 * have no parent until the caller inserts them. A null document makes the methods throw through
 * require.
 */
#include "platform/msxml/XmlDocument.h"

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/Utf16.h"
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XdrValidator.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"
#include "platform/msxml/XmlParser.h"
#include "platform/msxml/XmlSelector.h"
#include "platform/msxml/XmlSerializer.h"
#include "platform/vcl/AtomicFile.h"

#include <fstream>
#include <iterator>

namespace msxml {
namespace {

// The new tree shares the given properties but has no owner yet; each caller must set owner
// itself, because only the caller holds the DocumentShared pointer.
std::shared_ptr<TreeState> emptyTree(const std::shared_ptr<DocumentProperties>& props) {
    ensureLibxmlInitialised();
    XmlDocHandle doc(xmlNewDoc(asXml("1.0")));
    if (!doc) throw XmlError(kResultFail, "Out of memory.");
    return std::make_shared<TreeState>(std::move(doc), props);
}

DocumentShared& require(const std::shared_ptr<DocumentShared>& shared) {
    if (!shared) throw XmlError(kResultPointer, "The document is null.");
    return *shared;
}

// Splits at the first colon: "p:item" gives prefix "p" and local "item", while "item" gives an
// empty prefix. Call checkName first, since nothing is validated here.
void splitName(std::string_view qname, std::string& prefix, std::string& local) {
    const auto colon = qname.find(':');
    if (colon == std::string_view::npos) {
        prefix.clear();
        local = std::string(qname);
    } else {
        prefix = std::string(qname.substr(0, colon));
        local = std::string(qname.substr(colon + 1));
    }
}

// xmlValidateQName answers 0 for a valid name, and its second argument 0 refuses blanks around the
// name.
void checkName(std::string_view qname) {
    const std::string name(qname);
    if (name.empty() || xmlValidateQName(asXml(name.c_str()), 0) != 0)
        throw XmlError(kResultFail, "'" + name + "' is not a valid name.");
}

} // namespace

XmlDocument::XmlDocument() : shared_(std::make_shared<DocumentShared>()) {
    shared_->props = std::make_shared<DocumentProperties>();
    shared_->tree = emptyTree(shared_->props);
    shared_->tree->owner = shared_;
}

// Error details and URL are overwritten on every call, so a successful load clears an earlier
// failure. The return value mirrors parseError.
bool XmlDocument::parseInto(std::string_view bytes, bool isDecodedText, const std::string& url) {
    DocumentShared& d = require(shared_);
    ParseResult result = XmlParser::parse(bytes, isDecodedText, url, d.props->preserveWhiteSpace);
    d.url = url;
    d.parseError = result.error;
    auto tree = result.doc ? std::make_shared<TreeState>(std::move(result.doc), d.props) : emptyTree(d.props);
    tree->owner = shared_;
    tree->hasDeclaration = result.hasDeclaration;
    tree->standalone = result.standalone;
    // Validation needs a well-formed tree, the validateOnParse flag and a schema collection; if
    // one is absent, the parsed tree is accepted as it is.
    if (!d.parseError.failed() && d.props->validateOnParse && d.props->schemas) {
        d.parseError = XdrValidator::validate(*tree, *d.props->schemas);
        // The validator's result replaced the whole error record, including any URL in it, so the
        // URL is put back.
        d.parseError.url = url;
        if (d.parseError.failed()) {
            // The size test protects the access to bytes[1]. A zero in either of the first two
            // bytes, such as 3C 00 for "<" in UTF-16, means the input cannot be cut into lines
            // bytewise, so srcText is left alone.
            if (d.parseError.line > 0 && bytes.size() > 1 && bytes[0] != '\0' && bytes[1] != '\0')
                d.parseError.srcText = XmlParser::sourceLineText(bytes, d.parseError.line);
            // An invalid document is dropped whole, so the caller sees the same empty document as
            // after a syntax error.
            tree = emptyTree(d.props);
            tree->owner = shared_;
        }
    }
    d.tree = std::move(tree);
    return !d.parseError.failed();
}

bool XmlDocument::loadXml(std::string_view text) { return parseInto(text, true, ""); }

bool XmlDocument::loadXml16(std::u16string_view text) { return parseInto(toUtf8(text), true, ""); }

bool XmlDocument::load(const std::filesystem::path& path) {
    // Binary mode keeps the bytes unchanged, which the parser needs to work out the encoding from
    // them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DocumentShared& d = require(shared_);
        d.tree = emptyTree(d.props);
        d.tree->owner = shared_;
        d.url = path.string();
        // Resetting the record first removes the line and source text of an earlier failure.
        d.parseError = {};
        d.parseError.errorCode = kParseResourceNotFound;
        d.parseError.reason = "The system cannot locate the object specified.";
        d.parseError.url = d.url;
        return false;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseInto(bytes, false, path.string());
}

// The text is built in full before writing starts, so an exception from xml() leaves the file
// untouched.
void XmlDocument::save(const std::filesystem::path& path) const {
    // The documents saved here are the user's and hold no stored passwords: a new one follows the umask.
    if (!vcl::WriteFileAtomically(path, xml(), nullptr, vcl::NewFile::Ordinary))
        throw XmlError(kResultFail, "Cannot write '" + path.string() + "'.");
}

// The reference points into the shared state, so a later load changes what it shows.
const XmlParseError& XmlDocument::parseError() const { return require(shared_).parseError; }

// Unlike validation on load, the result is only returned: parseError() keeps its value and the
// tree stays in place even when it is invalid.
XmlParseError XmlDocument::validate() {
    DocumentShared& d = require(shared_);
    if (!d.props->schemas) {
        XmlParseError error;
        error.errorCode = kValidationSchemaMissing;
        error.reason = "Validation is not possible: no schema collection is set.";
        return error;
    }
    return XdrValidator::validate(*d.tree, *d.props->schemas);
}

std::string XmlDocument::xml() const {
    const DocumentShared& d = require(shared_);
    return XmlSerializer::write(*d.tree, reinterpret_cast<xmlNode*>(d.tree->doc()));
}

std::u16string XmlDocument::xml16() const { return toUtf16(xml()); }

XmlNode XmlDocument::asNode() const {
    const DocumentShared& d = require(shared_);
    return XmlNode(d.tree, reinterpret_cast<xmlNode*>(d.tree->doc()));
}

// Answers a null node when the document has no root element.
XmlNode XmlDocument::documentElement() const {
    const DocumentShared& d = require(shared_);
    xmlNode* root = xmlDocGetRootElement(d.tree->doc());
    return root ? XmlNode(d.tree, root) : XmlNode();
}

XmlNode XmlDocument::setDocumentElement(const XmlNode& element) {
    if (!element || element.nodeType() != XmlNodeType::Element) throw XmlError(kResultInvalidArg, "The node is not an element.");
    XmlNode doc = asNode();
    XmlNode root = documentElement();
    if (root) {
        doc.replaceChild(element, root);
        // DOM's replaceChild answers the node it removed, so the new root is looked up again.
        return documentElement();
    }
    return doc.appendChild(element);
}

// The name is stored whole and without a namespace: "p:item" becomes an element whose name still
// contains the prefix. createNode with a URI splits it instead.
XmlNode XmlDocument::createElement(std::string_view qualifiedName) {
    checkName(qualifiedName);
    DocumentShared& d = require(shared_);
    xmlNode* n = xmlNewDocNode(d.tree->doc(), nullptr, asXml(std::string(qualifiedName).c_str()), nullptr);
    if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
    // xmlFreeDoc frees only nodes linked into the document, so a node without a parent has to be
    // registered with the tree.
    d.tree->keepDetached(n);
    return XmlNode(d.tree, n);
}

XmlNode XmlDocument::createNode(XmlNodeType type, std::string_view qualifiedName, std::string_view namespaceUri) {
    DocumentShared& d = require(shared_);
    switch (type) {
    case XmlNodeType::Element: {
        if (namespaceUri.empty()) return createElement(qualifiedName);
        checkName(qualifiedName);
        std::string prefix, local;
        splitName(qualifiedName, prefix, local);
        xmlNode* n = xmlNewDocNode(d.tree->doc(), nullptr, asXml(local.c_str()), nullptr);
        if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
        // Registered before the namespace is made, so the node is already on record if the next
        // step throws.
        d.tree->keepDetached(n);
        // With URI "urn:a", "p:item" declares xmlns:p on the element, while "item" has no prefix
        // and declares a default namespace.
        xmlNs* ns = xmlNewNs(n, asXml(std::string(namespaceUri).c_str()), prefix.empty() ? nullptr : asXml(prefix.c_str()));
        if (ns == nullptr) throw XmlError(kResultFail, "The prefix '" + prefix + "' cannot be declared.");
        // Not an attribute the caller set: the element only carries its namespace with it.
        d.tree->markImplicit(ns);
        // xmlNewNs only adds the declaration; this call puts the element itself into the
        // namespace.
        xmlSetNs(n, ns);
        return XmlNode(d.tree, n);
    }
    // The namespace URI counts only for elements. The kinds below start with empty content, and
    // text, CDATA and comments ignore the name too.
    case XmlNodeType::Attribute: return createAttribute(qualifiedName);
    case XmlNodeType::Text: return createTextNode("");
    case XmlNodeType::CData: return createCDATASection("");
    case XmlNodeType::Comment: return createComment("");
    case XmlNodeType::ProcessingInstruction: return createProcessingInstruction(qualifiedName, "");
    default: throw XmlError(kResultInvalidArg, "Nodes of this type cannot be created.");
    }
}

XmlNode XmlDocument::createAttribute(std::string_view qualifiedName) {
    checkName(qualifiedName);
    DocumentShared& d = require(shared_);
    // libxml2 keeps namespace declarations as xmlNs records rather than attributes, so such a name
    // takes its own route and starts with an empty URI.
    if (const auto prefix = declaredPrefix(qualifiedName)) return XmlNode(d.tree, d.tree->newDeclaration(*prefix, ""));
    xmlAttr* a = xmlNewDocProp(d.tree->doc(), asXml(std::string(qualifiedName).c_str()), asXml(""));
    if (a == nullptr) throw XmlError(kResultFail, "Out of memory.");
    d.tree->keepDetached(reinterpret_cast<xmlNode*>(a));
    return XmlNode(d.tree, reinterpret_cast<xmlNode*>(a));
}

XmlNode XmlDocument::createTextNode(std::string_view text) {
    DocumentShared& d = require(shared_);
    // The length counts UTF-8 bytes, not characters: "é" counts as 2.
    xmlNode* n = xmlNewDocTextLen(d.tree->doc(), asXml(std::string(text).c_str()), static_cast<int>(text.size()));
    if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
    d.tree->keepDetached(n);
    return XmlNode(d.tree, n);
}

XmlNode XmlDocument::createCDATASection(std::string_view text) {
    DocumentShared& d = require(shared_);
    xmlNode* n = xmlNewCDataBlock(d.tree->doc(), asXml(std::string(text).c_str()), static_cast<int>(text.size()));
    if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
    d.tree->keepDetached(n);
    return XmlNode(d.tree, n);
}

XmlNode XmlDocument::createComment(std::string_view text) {
    DocumentShared& d = require(shared_);
    // libxml2 expects zero-terminated text here, which a string_view does not promise, hence the
    // std::string copy.
    xmlNode* n = xmlNewDocComment(d.tree->doc(), asXml(std::string(text).c_str()));
    if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
    d.tree->keepDetached(n);
    return XmlNode(d.tree, n);
}

XmlNode XmlDocument::createProcessingInstruction(std::string_view target, std::string_view data) {
    // The target must pass the same name check as an element; the data may be empty.
    checkName(target);
    DocumentShared& d = require(shared_);
    xmlNode* n = xmlNewDocPI(d.tree->doc(), asXml(std::string(target).c_str()), asXml(std::string(data).c_str()));
    if (n == nullptr) throw XmlError(kResultFail, "Out of memory.");
    d.tree->keepDetached(n);
    return XmlNode(d.tree, n);
}

bool XmlDocument::preserveWhiteSpace() const { return require(shared_).props->preserveWhiteSpace; }
// Read when parsing starts, so a change affects the next load and not the current tree.
void XmlDocument::setPreserveWhiteSpace(bool preserve) { require(shared_).props->preserveWhiteSpace = preserve; }
bool XmlDocument::validateOnParse() const { return require(shared_).props->validateOnParse; }
void XmlDocument::setValidateOnParse(bool validate) { require(shared_).props->validateOnParse = validate; }
bool XmlDocument::resolveExternals() const { return require(shared_).props->resolveExternals; }
void XmlDocument::setResolveExternals(bool resolve) { require(shared_).props->resolveExternals = resolve; }
std::shared_ptr<XdrSchemaCollection> XmlDocument::schemas() const { return require(shared_).props->schemas; }
// A null collection turns off validation on load and makes validate() answer
// kValidationSchemaMissing.
void XmlDocument::setSchemas(std::shared_ptr<XdrSchemaCollection> schemas) { require(shared_).props->schemas = std::move(schemas); }

void XmlDocument::setProperty(std::string_view name, std::string_view value) {
    DocumentProperties& props = *require(shared_).props;
    if (name == kPropertySelectionLanguage) {
        // The comparison is exact, including case, and a refused value leaves the current language
        // in place.
        if (value != kLanguageXPath && value != kLanguageXslPattern)
            throw XmlError(kResultFail, "Unknown SelectionLanguage '" + std::string(value) + "'.");
        props.selectionLanguage = std::string(value);
    } else if (name == kPropertySelectionNamespaces) {
        // Parsing comes before both assignments, so a malformed value changes neither the text,
        // which getProperty returns, nor the bindings made from it.
        auto bindings = XmlSelector::parseNamespaces(value);
        if (!bindings) throw XmlError(kResultFail, "SelectionNamespaces property value is invalid.");
        props.selectionNamespaces = std::string(value);
        props.selectionBindings = std::move(*bindings);
    } else {
        throw XmlError(kResultInvalidArg, "Unknown property '" + std::string(name) + "'.");
    }
}

std::string XmlDocument::getProperty(std::string_view name) const {
    const DocumentProperties& props = *require(shared_).props;
    if (name == kPropertySelectionLanguage) return props.selectionLanguage;
    if (name == kPropertySelectionNamespaces) return props.selectionNamespaces;
    throw XmlError(kResultInvalidArg, "Unknown property '" + std::string(name) + "'.");
}

// The list belongs to the tree, so each load replaces it along with the tree; the caller gets a
// copy.
std::vector<std::string> XmlDocument::namespaces() const { return require(shared_).tree->validatedNamespaces; }

} // namespace msxml
