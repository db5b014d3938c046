/*
 * Performs the DOM operations by editing libxml2 trees in place, through handles that pair a
 * shared TreeState with either a node or a namespace declaration. libxml2 keeps declarations in an
 * element's nsDef list, apart from its properties, so the attribute methods ask declaredPrefix
 * first and take a separate path for names it recognises. Insertions run prepareForInsert, which
 * checks the child or copies it from another tree, then linkBefore, which links it and has
 * resolvePrefixes bind its prefixes. What is taken out of the tree is passed to keepDetached
 * instead of being freed, because other handles or namespace pointers may still refer to it;
 * linked reports the opposite move. The UTF-16 methods convert and call the UTF-8 ones.
 */
#include "platform/msxml/XmlNode.h"

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/Utf16.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"
#include "platform/msxml/XmlNodeList.h"
#include "platform/msxml/XmlSelector.h"
#include "platform/msxml/XmlSerializer.h"

namespace msxml {
namespace {

// Gives "p:local" for a namespace with prefix p and just "local" for a default namespace or none.
// Prefixes not yet bound sit inside the name itself, so the result reads the same before and after
// resolvePrefixes.
std::string qualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string q;
    if (ns != nullptr && ns->prefix != nullptr) {
        q = asChars(ns->prefix);
        q += ':';
    }
    if (name != nullptr) q += asChars(name);
    return q;
}

std::string qualifiedName(const xmlNode* node) {
    if (node->type == XML_ATTRIBUTE_NODE) {
        const auto* a = reinterpret_cast<const xmlAttr*>(node);
        return qualifiedName(a->name, a->ns);
    }
    return qualifiedName(node->name, node->ns);
}

// xmlNodeGetContent returns a new allocation, which the handle frees after the copy; a null result
// becomes an empty string.
std::string contentOf(const xmlNode* node) {
    XmlCharHandle c(xmlNodeGetContent(node));
    return c ? asChars(c.get()) : std::string();
}

bool isElement(const xmlNode* n) { return n != nullptr && n->type == XML_ELEMENT_NODE; }

// Sets an attribute's value as plain text (xmlNodeSetContent would read "&" as an entity reference).
void setAttributeText(xmlAttr* attr, std::string_view value) {
    // Only the value's text nodes are freed. The attribute node stays, so handles to it remain
    // valid, and firstChild and lastChild give out no handles to the nodes freed here.
    xmlFreeNodeList(attr->children);
    attr->children = attr->last = nullptr;
    xmlNode* text = xmlNewDocTextLen(attr->doc, asXml(std::string(value).c_str()), static_cast<int>(value.size()));
    if (text == nullptr) throw XmlError(kResultFail, "Out of memory.");
    text->parent = reinterpret_cast<xmlNode*>(attr);
    attr->children = attr->last = text;
}

// Matches by the written name, not by namespace URI: "p:x" finds an attribute spelled that way
// whatever p is bound to. A null or non-element node gives null, which getAttributeNode relies on.
xmlAttr* findAttribute(const xmlNode* element, std::string_view name) {
    if (!isElement(element)) return nullptr;
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next)
        if (qualifiedName(a->name, a->ns) == name) return a;
    return nullptr;
}

// The default namespace has a null prefix in libxml2; mapping it to "" lets it be compared with
// the "" callers pass for it.
std::string_view prefixOf(const xmlNs* ns) { return ns->prefix ? asChars(ns->prefix) : ""; }

// The declaration of `prefix` ("" for the default namespace) on `element`; with `visibleOnly` not
// one that createNode added without its being set.
xmlNs* findDeclaration(const TreeState& tree, const xmlNode* element, std::string_view prefix, bool visibleOnly) {
    for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next)
        if (prefixOf(ns) == prefix && !(visibleOnly && tree.isImplicit(ns))) return ns;
    return nullptr;
}

// Nodes point at the xmlNs object, so changing its href in place moves every node that uses it to
// the new URI. The copy is made before the old string is freed, so a failed allocation leaves the
// old URI standing.
void setUri(xmlNs* ns, std::string_view uri) {
    xmlChar* copy = xmlStrndup(asXml(std::string(uri).c_str()), static_cast<int>(uri.size()));
    if (copy == nullptr) throw XmlError(kResultFail, "Out of memory.");
    xmlFree(const_cast<xmlChar*>(ns->href));
    ns->href = copy;
}

// A name written "p:local" that was created without a namespace takes the namespace bound to
// `p` where it now stands, so selections and schemas see it as the text reads.
void resolvePrefixes(xmlNode* node) {
    // For "p:item" with p in scope, prefix is "p" and local is "item"; the node ends up with that
    // namespace and the bare name "item". A node that already has a namespace is left alone.
    auto resolve = [&](xmlNode* element, const xmlChar* name, xmlNs*& ns, auto rename) {
        if (ns != nullptr) return;
        const xmlChar* colon = xmlStrchr(name, ':');
        if (colon == nullptr) return;
        const std::string prefix(asChars(name), static_cast<std::size_t>(colon - name));
        xmlNs* found = xmlSearchNs(element->doc, element, asXml(prefix.c_str()));
        // An unbound prefix leaves the whole "p:item" as the name, so a later call can still bind
        // it once a declaration is in scope.
        if (found == nullptr) return;
        // Copied out first, because colon points into the name that rename replaces.
        const std::string local(asChars(colon + 1));
        ns = found;
        rename(local);
    };
    for (xmlNode* n = node; n != nullptr;) {
        if (n->type == XML_ELEMENT_NODE) {
            resolve(n, n->name, n->ns, [&](const std::string& local) { xmlNodeSetName(n, asXml(local.c_str())); });
            for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
                resolve(n, a->name, a->ns, [&](const std::string& local) {
                    xmlNodeSetName(reinterpret_cast<xmlNode*>(a), asXml(local.c_str()));
                });
        }
        // Pre-order walk of the subtree below `node`.
        if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
            n = n->children;
            continue;
        }
        while (n != node && n->next == nullptr) n = n->parent;
        // Climbing back to the start ends the walk, so siblings of `node` are not touched. For a
        // with children b and c the order is a, b, c, then up to a and out.
        if (n == node) break;
        n = n->next;
    }
}

} // namespace

// Tests the member, since the parameter has been moved from. Without a tree the handle becomes
// null, so a handle that passes requireNode has a tree to dereference.
XmlNode::XmlNode(std::shared_ptr<TreeState> tree, xmlNode* node) : tree_(std::move(tree)), node_(node) {
    if (!tree_) node_ = nullptr;
}

XmlNode::XmlNode(std::shared_ptr<TreeState> tree, xmlNs* declaration) : tree_(std::move(tree)), declaration_(declaration) {
    if (!tree_) declaration_ = nullptr;
}

void XmlNode::requireNode() const {
    if (node_ == nullptr && declaration_ == nullptr) throw XmlError(kResultPointer, "The node is null.");
}

// A declaration handle has a null node_, so it passes requireNode but is refused here as not being
// an element.
void XmlNode::requireElement(const char* message) const {
    requireNode();
    if (!isElement(node_)) throw XmlError(kResultFail, message);
}

// Unlike the other accessors, this does not throw on a null handle but answers Invalid.
XmlNodeType XmlNode::nodeType() const {
    if (declaration_ != nullptr) return XmlNodeType::Attribute;
    if (node_ == nullptr) return XmlNodeType::Invalid;
    switch (node_->type) {
    case XML_ELEMENT_NODE: return XmlNodeType::Element;
    case XML_ATTRIBUTE_NODE: return XmlNodeType::Attribute;
    case XML_TEXT_NODE: return XmlNodeType::Text;
    case XML_CDATA_SECTION_NODE: return XmlNodeType::CData;
    case XML_ENTITY_REF_NODE: return XmlNodeType::EntityReference;
    case XML_PI_NODE: return XmlNodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return XmlNodeType::Comment;
    case XML_DOCUMENT_NODE: return XmlNodeType::Document;
    case XML_DTD_NODE: return XmlNodeType::DocumentType;
    default: return XmlNodeType::Invalid;
    }
}

std::string XmlNode::nodeName() const {
    requireNode();
    if (declaration_ != nullptr) return declaration_->prefix ? "xmlns:" + std::string(prefixOf(declaration_)) : "xmlns";
    switch (node_->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return qualifiedName(node_);
    default: return node_->name ? asChars(node_->name) : "";
    }
}

// The colon is looked for because a name whose prefix is not yet bound still holds "p:local"; this
// gives "local" either way. For a declaration, xmlns:p gives "p" and xmlns gives "xmlns".
std::string XmlNode::baseName() const {
    requireNode();
    if (declaration_ != nullptr) return declaration_->prefix ? std::string(prefixOf(declaration_)) : "xmlns";
    if (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE && node_->type != XML_PI_NODE) return "";
    const std::string name = node_->name ? asChars(node_->name) : "";
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Taken from the qualified name, so a prefix counts whether it comes from the namespace or is
// still part of the unbound name.
std::string XmlNode::prefix() const {
    requireNode();
    if (declaration_ != nullptr) return declaration_->prefix ? "xmlns" : "";
    if (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE) return "";
    const std::string q = qualifiedName(node_);
    const auto colon = q.find(':');
    return colon == std::string::npos ? "" : q.substr(0, colon);
}

std::string XmlNode::namespaceURI() const {
    requireNode();
    if (declaration_ != nullptr) return kXmlnsNamespace;
    // Reading ns through xmlNode works for attributes too, because xmlAttr has the same leading
    // fields up to and including ns.
    if ((node_->type == XML_ELEMENT_NODE || node_->type == XML_ATTRIBUTE_NODE) && node_->ns && node_->ns->href)
        return asChars(node_->ns->href);
    return "";
}

// No value and an empty value are different answers: an element gives nullopt, an empty attribute
// gives "".
std::optional<std::string> XmlNode::nodeValue() const {
    requireNode();
    if (declaration_ != nullptr) return std::string(declaration_->href ? asChars(declaration_->href) : "");
    switch (node_->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return contentOf(node_);
    default: return std::nullopt;
    }
}

void XmlNode::setNodeValue(std::string_view value) {
    requireNode();
    if (declaration_ != nullptr) {
        // Nodes in this namespace follow the new URI, as they share the declaration object.
        setUri(declaration_, value);
        return;
    }
    switch (node_->type) {
    case XML_ATTRIBUTE_NODE:
        setAttributeText(reinterpret_cast<xmlAttr*>(node_), value);
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // For these four types libxml2 stores the content as given, without reading entity
        // references, so the detour setAttributeText takes is not needed.
        xmlNodeSetContentLen(node_, asXml(std::string(value).c_str()), static_cast<int>(value.size()));
        break;
    default:
        throw XmlError(kResultFail, "This operation cannot be performed on a node of type '" + nodeName() + "'.");
    }
}

std::string XmlNode::text() const {
    requireNode();
    // Nodes other than elements and documents answer with their own value, or "" where nodeValue
    // has none.
    if (declaration_ != nullptr || (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE))
        return nodeValue().value_or("");
    std::string out;
    // Walks the descendants in document order, entering only elements and collecting text and
    // CDATA. For <a>x<b>y</b><!--c-->z</a> the result is "xyz"; the comment adds nothing.
    for (xmlNode* n = node_->children; n != nullptr;) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content) out += asChars(n->content);
        }
        if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
            n = n->children;
            continue;
        }
        while (n != nullptr && n != node_ && n->next == nullptr) n = n->parent;
        if (n == nullptr || n == node_) break;
        n = n->next;
    }
    return out;
}

void XmlNode::setText(std::string_view value) {
    requireNode();
    if (declaration_ != nullptr) {
        setNodeValue(value);
        return;
    }
    if (node_->type == XML_DOCUMENT_NODE) throw XmlError(kResultFail, "The text of a document cannot be set.");
    if (node_->type != XML_ELEMENT_NODE) {
        setNodeValue(value);
        return;
    }
    // Children are unlinked one by one from the front, each with its own subtree intact, and kept
    // for handles that still refer to them.
    while (xmlNode* child = node_->children) {
        xmlUnlinkNode(child);
        tree_->keepDetached(child);
    }
    // An empty value leaves the element with no children at all, not with an empty text node, so
    // hasChildNodes is then false.
    if (value.empty()) return;
    xmlNode* text = xmlNewDocTextLen(node_->doc, asXml(std::string(value).c_str()), static_cast<int>(value.size()));
    if (text == nullptr) throw XmlError(kResultFail, "Out of memory.");
    linkBefore(text, nullptr);
}

std::string XmlNode::xml() const {
    requireNode();
    if (declaration_ != nullptr) return XmlSerializer::writeDeclaration(declaration_);
    return XmlSerializer::write(*tree_, node_);
}

// A document node has no owner and gives an XmlDocument built from null. For other nodes the
// tree's owner counts only while it is alive and still holds this same tree.
XmlDocument XmlNode::ownerDocument() const {
    requireNode();
    if (node_ != nullptr && node_->type == XML_DOCUMENT_NODE) return XmlDocument(nullptr);
    std::shared_ptr<DocumentShared> owner = tree_->owner.lock();
    if (!owner || owner->tree != tree_) {
        // The document moved on to another tree (or is gone); this tree gets a document of its own.
        owner = std::make_shared<DocumentShared>();
        owner->props = tree_->props();
        owner->tree = tree_;
        // Recorded on the tree so that later calls find this same document for as long as it
        // lives.
        tree_->owner = owner;
    }
    return XmlDocument(owner);
}

// libxml2 stores the owning element as an attribute's parent, but in the DOM an attribute has
// none, so a null handle is returned. The same goes for a node that is detached.
XmlNode XmlNode::parentNode() const {
    requireNode();
    if (declaration_ != nullptr) return {};
    if (node_->type == XML_ATTRIBUTE_NODE) return {};
    return wrap(node_->parent);
}

// The text nodes libxml2 keeps under an attribute are not exposed; attribute values are reached
// through nodeValue.
XmlNode XmlNode::firstChild() const {
    requireNode();
    if (declaration_ != nullptr) return {};
    return node_->type == XML_ATTRIBUTE_NODE ? XmlNode() : wrap(node_->children);
}

XmlNode XmlNode::lastChild() const {
    requireNode();
    if (declaration_ != nullptr) return {};
    return node_->type == XML_ATTRIBUTE_NODE ? XmlNode() : wrap(node_->last);
}

// An attribute's prev and next lead to the element's other attributes, which are not siblings in
// the DOM, so attributes get a null handle here and in nextSibling.
XmlNode XmlNode::previousSibling() const {
    requireNode();
    if (declaration_ != nullptr) return {};
    return node_->type == XML_ATTRIBUTE_NODE ? XmlNode() : wrap(node_->prev);
}

XmlNode XmlNode::nextSibling() const {
    requireNode();
    if (declaration_ != nullptr) return {};
    return node_->type == XML_ATTRIBUTE_NODE ? XmlNode() : wrap(node_->next);
}

bool XmlNode::hasChildNodes() const { return static_cast<bool>(firstChild()); }

// The handles are gathered during the call, so children added afterwards are not in the returned
// list. A null handle throws from firstChild.
XmlNodeList XmlNode::childNodes() const {
    std::vector<XmlNode> nodes;
    for (XmlNode c = firstChild(); c; c = c.nextSibling()) nodes.push_back(c);
    return XmlNodeList(std::move(nodes));
}

// A node that is not an element gives an empty list. Declarations marked implicit are left out, as
// they were added by createNode and not set by a caller.
XmlNodeList XmlNode::attributes() const {
    requireNode();
    std::vector<XmlNode> nodes;
    if (isElement(node_)) {
        for (xmlNs* ns = node_->nsDef; ns != nullptr; ns = ns->next)
            if (!tree_->isImplicit(ns)) nodes.emplace_back(tree_, ns);
        for (xmlAttr* a = node_->properties; a != nullptr; a = a->next) nodes.push_back(wrap(reinterpret_cast<xmlNode*>(a)));
    }
    return XmlNodeList(std::move(nodes));
}

// An absent attribute gives nullopt and an empty one "". An implicit declaration counts as absent.
std::optional<std::string> XmlNode::getAttribute(std::string_view name) const {
    requireNode();
    if (!isElement(node_)) return std::nullopt;
    if (const auto declared = declaredPrefix(name)) {
        const xmlNs* ns = findDeclaration(*tree_, node_, *declared, true);
        if (ns == nullptr) return std::nullopt;
        return std::string(ns->href ? asChars(ns->href) : "");
    }
    xmlAttr* a = findAttribute(node_, name);
    if (a == nullptr) return std::nullopt;
    return contentOf(reinterpret_cast<xmlNode*>(a));
}

XmlNode XmlNode::getAttributeNode(std::string_view name) const {
    requireNode();
    if (const auto declared = declaredPrefix(name)) {
        if (!isElement(node_)) return {};
        xmlNs* ns = findDeclaration(*tree_, node_, *declared, true);
        return ns ? XmlNode(tree_, ns) : XmlNode();
    }
    // findAttribute gives null for non-elements and declaration handles, and wrap turns that into
    // a null handle.
    return wrap(reinterpret_cast<xmlNode*>(findAttribute(node_, name)));
}

void XmlNode::setAttribute(std::string_view name, std::string_view value) {
    requireElement("Attributes can only be set on elements.");
    const std::string qname(name);
    // The 0 refuses blanks around the name. "x" and "p:x" pass; "a:b:c" does not.
    if (xmlValidateQName(asXml(qname.c_str()), 0) != 0) throw XmlError(kResultFail, "Invalid attribute name '" + qname + "'.");
    const std::string text(value);
    if (const auto declared = declaredPrefix(name)) {
        // Implicit declarations are searched as well, since an element can hold only one
        // declaration per prefix. One found is given the new URI and becomes visible, instead of a
        // second being added.
        if (xmlNs* ns = findDeclaration(*tree_, node_, *declared, false)) {
            setUri(ns, value);
            tree_->markExplicit(ns);
            return;
        }
        xmlNs* ns = tree_->newDeclaration(*declared, value);
        setDeclarationNode(ns);
        return;
    }
    // The existing node is kept and only its value changes, so handles to it stay valid and it
    // keeps its place in the order.
    if (xmlAttr* existing = findAttribute(node_, name)) {
        setAttributeText(existing, value);
        return;
    }
    const auto colon = qname.find(':');
    if (colon != std::string::npos) {
        const std::string prefix = qname.substr(0, colon);
        if (xmlNs* ns = xmlSearchNs(node_->doc, node_, asXml(prefix.c_str()))) {
            // With "p:x" the colon is at index 1, so the local name passed starts at index 2, "x";
            // the prefix comes from the namespace.
            xmlNewNsProp(node_, ns, asXml(qname.c_str() + colon + 1), asXml(text.c_str()));
            return;
        }
    }
    // Reached for names without a prefix and for prefixes not in scope here. The latter keep "p:x"
    // as the whole name until resolvePrefixes can bind them.
    xmlNewProp(node_, asXml(qname.c_str()), asXml(text.c_str()));
}

void XmlNode::removeAttribute(std::string_view name) {
    requireElement("Attributes can only be removed from elements.");
    if (const auto declared = declaredPrefix(name)) {
        // Nodes in the namespace keep it; their text declares it where they need it.
        xmlNs* ns = findDeclaration(*tree_, node_, *declared, true);
        if (ns == nullptr) return;
        // nsDef is singly linked, so the walk follows the links themselves; removing the first
        // entry then needs no special case. The loop ends because findDeclaration has just found
        // ns in this list.
        xmlNs** link = &node_->nsDef;
        while (*link != ns) link = &(*link)->next;
        *link = ns->next;
        // Nodes that still point at the declaration rule out freeing it.
        tree_->keepDetached(ns);
        return;
    }
    if (xmlAttr* a = findAttribute(node_, name)) {
        xmlUnlinkNode(reinterpret_cast<xmlNode*>(a));
        tree_->keepDetached(reinterpret_cast<xmlNode*>(a));
    }
}

XmlNode XmlNode::setAttributeNode(const XmlNode& attribute) {
    requireElement("Attributes can only be set on elements.");
    if (!attribute) throw XmlError(kResultPointer, "The attribute is null.");
    if (xmlNs* declaration = attribute.declaration_) {
        // A declaration from another tree is recreated in this one and the original is left as it
        // was. One from this tree must be standing on no element, or it would sit in two nsDef
        // lists.
        if (attribute.tree_ != tree_)
            declaration = tree_->newDeclaration(prefixOf(declaration), declaration->href ? asChars(declaration->href) : "");
        else if (!tree_->isDetached(declaration))
            throw XmlError(kResultFail, "The attribute already belongs to an element.");
        return setDeclarationNode(declaration);
    }
    if (attribute.node_->type != XML_ATTRIBUTE_NODE) throw XmlError(kResultInvalidArg, "The node is not an attribute.");
    auto* attr = reinterpret_cast<xmlAttr*>(attribute.node_);
    // A set parent means the attribute is on an element. This also ensures that attr cannot be the
    // same-named attribute removed below.
    if (attr->parent != nullptr) throw XmlError(kResultFail, "The attribute already belongs to an element.");
    if (attribute.tree_ != tree_) {
        attr = xmlCopyProp(nullptr, attr);
        if (attr == nullptr) throw XmlError(kResultFail, "Out of memory.");
        // The copy still refers to the source document and must be moved to this one before it is
        // linked in.
        xmlSetTreeDoc(reinterpret_cast<xmlNode*>(attr), node_->doc);
        tree_->keepDetached(reinterpret_cast<xmlNode*>(attr));
    }
    XmlNode replaced;
    // The old attribute goes before the new one is linked, so the element does not hold two of the
    // same qualified name.
    if (xmlAttr* old = findAttribute(node_, qualifiedName(attr->name, attr->ns))) {
        xmlUnlinkNode(reinterpret_cast<xmlNode*>(old));
        tree_->keepDetached(reinterpret_cast<xmlNode*>(old));
        replaced = wrap(reinterpret_cast<xmlNode*>(old));
    }
    // Linked by hand at the end of the list, because xmlAddChild would free a same-named attribute
    // instead of leaving it to its handles.
    attr->parent = node_;
    attr->next = nullptr;
    attr->prev = nullptr;
    if (node_->properties == nullptr) {
        node_->properties = attr;
    } else {
        xmlAttr* last = node_->properties;
        while (last->next != nullptr) last = last->next;
        last->next = attr;
        attr->prev = last;
    }
    tree_->linked(reinterpret_cast<xmlNode*>(attr));
    // The new attribute may carry a prefix that was unbound while it stood alone; on this element
    // it may now resolve.
    resolvePrefixes(node_);
    return replaced;
}

void XmlNode::requireSelectionContext() const {
    requireNode();
    if (declaration_ != nullptr) throw XmlError(kResultFail, "A selection cannot start at a namespace declaration.");
}

XmlNode XmlNode::setDeclarationNode(xmlNs* declaration) {
    if (xmlNs* existing = findDeclaration(*tree_, node_, prefixOf(declaration), false)) {
        // The declaration standing keeps its place, so the nodes in its namespace follow the new URI.
        XmlNode replaced;
        // The standing object stays in use, so the answer is a new declaration with the old URI.
        // It has to be made before setUri frees that URI. An implicit declaration was not visible,
        // so nothing is answered for it.
        if (!tree_->isImplicit(existing))
            replaced = XmlNode(tree_, tree_->newDeclaration(prefixOf(existing), existing->href ? asChars(existing->href) : ""));
        setUri(existing, declaration->href ? asChars(declaration->href) : "");
        tree_->markExplicit(existing);
        return replaced;
    }
    // The element and its attributes may already use the prefix from an outer declaration; a
    // different URI here would give the element two declarations of one prefix.
    const auto conflicts = [&](const xmlNs* used) {
        // For example, an element p:a that uses p from an ancestor as urn:1 refuses
        // xmlns:p="urn:2" but accepts xmlns:p="urn:1".
        return used != nullptr && prefixOf(used) == prefixOf(declaration) &&
               !xmlStrEqual(used->href, declaration->href);
    };
    bool conflict = conflicts(node_->ns);
    for (const xmlAttr* a = node_->properties; a != nullptr && !conflict; a = a->next) conflict = conflicts(a->ns);
    if (conflict)
        throw XmlError(kResultFail, "The prefix '" + std::string(prefixOf(declaration)) +
                                        "' is used here for another namespace.");
    // `end` finishes on the null link at the tail, which is nsDef itself for an empty list. The
    // declaration's own next is cleared because it becomes the new tail.
    xmlNs** end = &node_->nsDef;
    while (*end != nullptr) end = &(*end)->next;
    declaration->next = nullptr;
    *end = declaration;
    tree_->linked(declaration);
    // Names written with this prefix on the element or below it, unbound until now, can take the
    // new namespace.
    resolvePrefixes(node_);
    return {};
}

// Makes the checks for an insertion and returns the node to link: the child itself, or its copy if
// it comes from another tree. Nothing already in this tree is changed, so a refusal leaves the
// tree as it was.
xmlNode* XmlNode::prepareForInsert(const XmlNode& child) const {
    requireNode();
    if (!child) throw XmlError(kResultPointer, "The child node is null.");
    if (node_ == nullptr || (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE))
        throw XmlError(kResultFail, "This node cannot have children.");
    xmlNode* c = child.node_;
    // c is null when the child is a namespace declaration, which belongs among the attributes and
    // not the children.
    if (c == nullptr || c->type == XML_ATTRIBUTE_NODE || c->type == XML_DOCUMENT_NODE || c->type == XML_DTD_NODE)
        throw XmlError(kResultFail, "A node of type '" + child.nodeName() + "' cannot be inserted here.");
    if (child.tree_ != tree_) {
        // A node of another document is inserted as a copy; the original stays where it is.
        c = xmlDocCopyNode(c, node_->doc, 1);
        if (c == nullptr) throw XmlError(kResultFail, "Out of memory.");
        // Handed to the tree at once, so the copy has an owner even if a check below throws.
        tree_->keepDetached(c);
    } else {
        // Starts at this node itself, so both inserting a node into itself and into its own
        // descendant are refused; either would close the parent chain into a loop. A fresh copy
        // cannot be an ancestor.
        for (xmlNode* up = node_; up != nullptr; up = up->parent)
            if (up == c) throw XmlError(kResultFail, "A node cannot be inserted below itself.");
    }
    if (node_->type == XML_DOCUMENT_NODE) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            throw XmlError(kResultFail, "Text cannot be inserted at the top level of a document.");
        if (c->type == XML_ELEMENT_NODE) {
            xmlNode* root = xmlDocGetRootElement(node_->doc);
            // The present root may be inserted again, which just moves it among the top-level
            // comments and instructions.
            if (root != nullptr && root != c)
                throw XmlError(kResultFail, "Only one top level element is allowed in an XML document.");
        }
    }
    return c;
}

// Links child before reference, or at the end when reference is null. The caller must ensure that
// child belongs to this document, is not reference itself, and that reference is a child of this
// node.
void XmlNode::linkBefore(xmlNode* child, xmlNode* reference) const {
    // Must come before the neighbours are read. When a is moved before b in the order a, b,
    // unlinking a first makes b's prev null; otherwise a would be linked to itself.
    if (child->parent != nullptr || child->prev != nullptr || child->next != nullptr) xmlUnlinkNode(child);
    // Linked by hand: xmlAddChild and friends merge adjacent text nodes and free the merged one,
    // which would leave handles to it dangling.
    child->parent = node_;
    if (reference == nullptr) {
        child->prev = node_->last;
        child->next = nullptr;
        // Without a last child the list is empty, so the new node also becomes the first.
        if (node_->last) node_->last->next = child; else node_->children = child;
        node_->last = child;
    } else {
        child->next = reference;
        child->prev = reference->prev;
        if (reference->prev) reference->prev->next = child; else node_->children = child;
        // Comes last, as the lines above still need the old reference->prev.
        reference->prev = child;
    }
    tree_->linked(child);
    // Only elements can bring prefixes to bind; text, comments and the like have none.
    if (child->type == XML_ELEMENT_NODE) resolvePrefixes(child);
}

// The answer refers to the node actually linked. For a child from another document that is the
// copy, while the handle passed in still means the original.
XmlNode XmlNode::appendChild(const XmlNode& child) {
    xmlNode* c = prepareForInsert(child);
    linkBefore(c, nullptr);
    return wrap(c);
}

XmlNode XmlNode::insertBefore(const XmlNode& child, const XmlNode& reference) {
    xmlNode* c = prepareForInsert(child);
    if (!reference) {
        linkBefore(c, nullptr);
        return wrap(c);
    }
    if (reference.node_ == nullptr || reference.node_->parent != node_) throw XmlError(kResultInvalidArg, "The reference node is not a child of this node.");
    // A node inserted before itself is already in place, and linking it would make it its own
    // neighbour.
    if (reference.node_ != c) linkBefore(c, reference.node_);
    return wrap(c);
}

XmlNode XmlNode::removeChild(const XmlNode& child) {
    requireNode();
    if (!child) throw XmlError(kResultPointer, "The child node is null.");
    // An attribute's parent is its element too, so the parent test alone would let attributes
    // through; removeAttribute is the way to take those off.
    if (node_ == nullptr || child.node_ == nullptr || child.node_->parent != node_ || child.node_->type == XML_ATTRIBUTE_NODE)
        throw XmlError(kResultInvalidArg, "The node is not a child of this node.");
    xmlUnlinkNode(child.node_);
    tree_->keepDetached(child.node_);
    // The node lives on detached and can be inserted again through the same handle.
    return child;
}

XmlNode XmlNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild) {
    requireNode();
    if (!oldChild) throw XmlError(kResultPointer, "The old child node is null.");
    if (node_ == nullptr || oldChild.node_ == nullptr || oldChild.node_->parent != node_ || oldChild.node_->type == XML_ATTRIBUTE_NODE)
        throw XmlError(kResultInvalidArg, "The node to replace is not a child of this node.");
    // Replacing a node by itself changes nothing; without this exit the node would be linked
    // before itself.
    if (newChild == oldChild) return oldChild;
    if (node_->type == XML_DOCUMENT_NODE && oldChild.node_->type == XML_ELEMENT_NODE && newChild &&
        newChild.node_->type == XML_ELEMENT_NODE) {
        // The old root goes first, so the new one is not refused as a second root.
        xmlNode* next = oldChild.node_->next;
        xmlUnlinkNode(oldChild.node_);
        tree_->keepDetached(oldChild.node_);
        try {
            xmlNode* c = prepareForInsert(newChild);
            linkBefore(c, next);
        } catch (...) {
            // When the new root is refused, the old one returns to its former place: before
            // `next`, or at the end if it was last. The error then goes on to the caller.
            linkBefore(oldChild.node_, next);
            throw;
        }
        return oldChild;
    }
    // The checks come before the old child is touched, so a null or refused new child leaves the
    // tree unchanged. Linking before the old child and then unlinking it puts the new one exactly
    // in its place.
    xmlNode* c = prepareForInsert(newChild);
    linkBefore(c, oldChild.node_);
    xmlUnlinkNode(oldChild.node_);
    tree_->keepDetached(oldChild.node_);
    return oldChild;
}

// The clone has no parent and belongs to the same tree, ready to be inserted. A declaration is
// cloned as a new one with the same prefix and URI.
XmlNode XmlNode::cloneNode(bool deep) const {
    requireNode();
    if (declaration_ != nullptr)
        return XmlNode(tree_, tree_->newDeclaration(prefixOf(declaration_), declaration_->href ? asChars(declaration_->href) : ""));
    xmlNode* copy = nullptr;
    if (node_->type == XML_DOCUMENT_NODE) throw XmlError(kResultFail, "A document is cloned by loading its xml.");
    if (node_->type == XML_ATTRIBUTE_NODE) {
        copy = reinterpret_cast<xmlNode*>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttr*>(node_)));
        if (copy != nullptr) xmlSetTreeDoc(copy, node_->doc);
    } else {
        // In xmlDocCopyNode, 1 copies the whole subtree and 2 only the node with its attributes
        // and namespaces, so a shallow clone of an element still has its attributes.
        copy = xmlDocCopyNode(node_, node_->doc, deep ? 1 : 2);
    }
    if (copy == nullptr) throw XmlError(kResultFail, "Out of memory.");
    tree_->keepDetached(copy);
    return wrap(copy);
}

XmlNodeList XmlNode::selectNodes(std::string_view expression) const {
    requireSelectionContext();
    std::vector<XmlNode> nodes;
    for (xmlNode* n : XmlSelector::select(*tree_, node_, expression)) nodes.push_back(wrap(n));
    return XmlNodeList(std::move(nodes));
}

// Runs the full selection and takes the first node of the result; no match gives a null handle,
// not an error.
XmlNode XmlNode::selectSingleNode(std::string_view expression) const {
    requireSelectionContext();
    const std::vector<xmlNode*> nodes = XmlSelector::select(*tree_, node_, expression);
    return nodes.empty() ? XmlNode() : wrap(nodes.front());
}

std::u16string XmlNode::nodeName16() const { return toUtf16(nodeName()); }
std::u16string XmlNode::text16() const { return toUtf16(text()); }
std::u16string XmlNode::xml16() const { return toUtf16(xml()); }

// A missing value stays nullopt and is not turned into an empty string.
std::optional<std::u16string> XmlNode::nodeValue16() const {
    auto v = nodeValue();
    if (!v) return std::nullopt;
    return toUtf16(*v);
}

std::optional<std::u16string> XmlNode::getAttribute16(std::u16string_view name) const {
    auto v = getAttribute(toUtf8(name));
    if (!v) return std::nullopt;
    return toUtf16(*v);
}

void XmlNode::setAttribute16(std::u16string_view name, std::u16string_view value) {
    setAttribute(toUtf8(name), toUtf8(value));
}

XmlNodeList XmlNode::selectNodes16(std::u16string_view expression) const { return selectNodes(toUtf8(expression)); }
XmlNode XmlNode::selectSingleNode16(std::u16string_view expression) const { return selectSingleNode(toUtf8(expression)); }

// Only elements are looked up; other nodes and namespace declarations answer 0.
long XmlNode::sourceLine() const {
    requireNode();
    return node_ != nullptr && node_->type == XML_ELEMENT_NODE ? xmlGetLineNo(node_) : 0;
}

} // namespace msxml
