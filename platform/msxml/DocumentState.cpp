#include "platform/msxml/DocumentState.h"

namespace msxml {

TreeState::TreeState(XmlDocHandle doc, std::shared_ptr<DocumentProperties> props)
    : doc_(std::move(doc)), props_(std::move(props)) {}

TreeState::~TreeState() {
    // Detached nodes are freed before the document: they use its dictionary.
    for (xmlNode* node : detached_) {
        if (node->parent != nullptr) continue;
        if (node->type == XML_ATTRIBUTE_NODE) xmlFreeProp(reinterpret_cast<xmlAttr*>(node));
        else xmlFreeNode(node);
    }
}

void TreeState::keepDetached(xmlNode* node) {
    if (node != nullptr) detached_.insert(node);
}

void TreeState::linked(xmlNode* node) { detached_.erase(node); }

} // namespace msxml
