#pragma once
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace msxml {

class TreeState;

// Runs selectNodes/selectSingleNode: compiles the expression in the document's selection
// language with its selection namespaces and answers the selected nodes in document order.
class XmlSelector {
public:
    // Throws XmlError for an expression that does not compile or does not select nodes.
    static std::vector<xmlNode*> select(const TreeState& tree, xmlNode* context, std::string_view expression);
    // Parses a SelectionNamespaces value ("xmlns:p='uri' xmlns:q=\"uri\""); none when malformed.
    static std::optional<std::vector<std::pair<std::string, std::string>>> parseNamespaces(std::string_view value);
};

} // namespace msxml
