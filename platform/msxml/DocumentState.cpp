/*
 * Keeps track of the libxml2 nodes and namespace declarations that stand outside their tree. They
 * enter a set through keepDetached when created or cut out, and leave it through linked when they
 * join the tree. The destructor frees what is left: nodes first, then the document, then the
 * declarations.
 */
#include "platform/msxml/DocumentState.h"

#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"

namespace msxml {

std::optional<std::string_view> declaredPrefix(std::string_view attributeName) {
    if (attributeName == "xmlns") return std::string_view();
    if (attributeName.substr(0, 6) == "xmlns:") return attributeName.substr(6);
    return std::nullopt;
}

TreeState::TreeState(XmlDocHandle doc, std::shared_ptr<DocumentProperties> props)
    : doc_(std::move(doc)), props_(std::move(props)) {}

TreeState::~TreeState() {
    // Detached nodes are freed before the document: they use its dictionary.
    for (xmlNode* node : detached_) {
        // A node that has a parent again is freed together with that parent; freeing it here as
        // well would free it twice.
        if (node->parent != nullptr) continue;
        if (node->type == XML_ATTRIBUTE_NODE) xmlFreeProp(reinterpret_cast<xmlAttr*>(node));
        else xmlFreeNode(node);
    }
    // Nodes may name a removed declaration as their namespace: it goes after them.
    doc_.reset();
    for (xmlNs* declaration : detachedDeclarations_) xmlFreeNs(declaration);
}

void TreeState::keepDetached(xmlNode* node) {
    if (node != nullptr) detached_.insert(node);
}

void TreeState::linked(xmlNode* node) { detached_.erase(node); }

void TreeState::keepDetached(xmlNs* declaration) {
    if (declaration != nullptr) {
        // Cuts the declaration off from the element's list, so it no longer leads to its former
        // siblings.
        declaration->next = nullptr;
        detachedDeclarations_.insert(declaration);
    }
}

void TreeState::linked(xmlNs* declaration) { detachedDeclarations_.erase(declaration); }

xmlNs* TreeState::newDeclaration(std::string_view prefix, std::string_view uri) {
    const std::string p(prefix), u(uri);
    xmlNs* declaration = xmlNewNs(nullptr, asXml(u.c_str()), p.empty() ? nullptr : asXml(p.c_str()));
    if (declaration == nullptr) throw XmlError(kResultFail, "The prefix '" + p + "' cannot be declared.");
    keepDetached(declaration);
    return declaration;
}

} // namespace msxml
