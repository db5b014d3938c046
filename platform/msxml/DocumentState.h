#pragma once
#include "platform/msxml/XmlHandles.h"
#include "platform/msxml/XmlParseError.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Shared state behind XmlDocument and XmlNode handles. Not part of the public API.
namespace msxml {

class XdrSchemaCollection;
struct DocumentShared;

// The prefix a namespace-declaration attribute declares: "xmlns" -> "", "xmlns:p" -> "p"; none
// for any other name.
std::optional<std::string_view> declaredPrefix(std::string_view attributeName);

// Settings of one document; they outlive a reload, so every tree the document ever held sees them.
struct DocumentProperties {
    bool preserveWhiteSpace = false;
    bool validateOnParse = true;
    bool resolveExternals = false;
    std::string selectionLanguage = "XSLPattern";
    std::string selectionNamespaces;
    std::vector<std::pair<std::string, std::string>> selectionBindings; // prefix -> namespace URI
    std::shared_ptr<XdrSchemaCollection> schemas;
};

// One libxml2 tree and the nodes that were created for it or cut out of it. Node handles keep the
// tree alive, so a node stays usable after its document reloaded or was dropped.
class TreeState {
public:
    TreeState(XmlDocHandle doc, std::shared_ptr<DocumentProperties> props);
    ~TreeState();
    TreeState(const TreeState&) = delete;
    TreeState& operator=(const TreeState&) = delete;

    xmlDoc* doc() const { return doc_.get(); }
    const std::shared_ptr<DocumentProperties>& props() const { return props_; }

    // A node that is not in the tree (new, removed or replaced) is owned here until it is linked again.
    void keepDetached(xmlNode* node);
    void linked(xmlNode* node);
    // The same for a namespace declaration that stands on no element (new or removed). A removed
    // declaration may still be the namespace of nodes, so it lives as long as the tree.
    void keepDetached(xmlNs* declaration);
    void linked(xmlNs* declaration);
    // A new declaration on no element, owned here until it is linked.
    xmlNs* newDeclaration(std::string_view prefix, std::string_view uri);
    bool isDetached(xmlNs* declaration) const { return detachedDeclarations_.count(declaration) != 0; }
    // Declarations that createNode added so the element carries its namespace; they are written,
    // but are not among the element's attributes until they are set as one.
    void markImplicit(const xmlNs* declaration) { implicitDeclarations_.insert(declaration); }
    void markExplicit(const xmlNs* declaration) { implicitDeclarations_.erase(declaration); }
    bool isImplicit(const xmlNs* declaration) const { return implicitDeclarations_.count(declaration) != 0; }

    // The XPath context every selection in this tree uses (made by the first), with the namespace
    // bindings it has registered; the lock keeps selections on several threads apart.
    // Selections in one tree run one at a time.
    struct Selection {
        std::mutex lock;
    };
    Selection& selection() const { return selection_; }

    bool hasDeclaration = false;
    std::string standalone;
    std::vector<std::string> validatedNamespaces;
    std::weak_ptr<DocumentShared> owner;

private:
    XmlDocHandle doc_;
    std::shared_ptr<DocumentProperties> props_;
    std::unordered_set<xmlNode*> detached_;
    std::unordered_set<xmlNs*> detachedDeclarations_;
    std::unordered_set<const xmlNs*> implicitDeclarations_;
    mutable Selection selection_;
};

struct DocumentShared {
    std::shared_ptr<DocumentProperties> props;
    std::shared_ptr<TreeState> tree;
    XmlParseError parseError;
    std::string url;
};

} // namespace msxml
