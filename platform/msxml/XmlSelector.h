#pragma once
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/XmlHandles.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace msxml {

class TreeState;
struct DocumentProperties;

// Runs selectNodes/selectSingleNode: compiles the expression in the document's selection
// language with its selection namespaces and answers the selected nodes in document order.
// Compiled expressions are kept (per pattern text, bounded) and each thread keeps one XPath context,
// pointed at the document of each selection.
class XmlSelector {
public:
    // Throws XmlError for an expression that does not compile or does not select nodes.
    static std::vector<xmlNode*> select(const TreeState& tree, xmlNode* context, std::string_view expression);
    // Parses a SelectionNamespaces value ("xmlns:p='uri' xmlns:q=\"uri\""); none when malformed.
    static std::optional<std::vector<std::pair<std::string, std::string>>> parseNamespaces(std::string_view value);

private:
    // A thread's XPath context and the namespaces registered in it.
    struct ThreadContext {
        XmlXPathContextHandle context;
        std::vector<std::pair<std::string, std::string>> registered;
        std::string unprefixedUri; // bound to the private prefix of unprefixed element names
    };

    // The expression compiled (from the cache or now); null when it does not compile (the context's
    // error handler has the reason). The translator may throw XmlError.
    static const xmlXPathCompExpr* compiledExpression(const DocumentProperties& props, std::string_view expression,
                                                      xmlNode* context, ThreadContext& selection);
};

} // namespace msxml
