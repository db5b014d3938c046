#include "platform/msxml/XmlSelector.h"

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"
#include "platform/msxml/XslPatternTranslator.h"

#include <libxml/xpathInternals.h>

namespace msxml {
namespace {

void collectXPathError(void* userData, xmlError* error) {
    auto* message = static_cast<std::string*>(userData);
    if (message->empty() && error != nullptr && error->message != nullptr) {
        *message = error->message;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' ')) message->pop_back();
    }
}

} // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> XmlSelector::parseNamespaces(std::string_view value) {
    std::vector<std::pair<std::string, std::string>> bindings;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\r' || value[i] == '\n')) ++i;
    };
    skipBlanks();
    while (i < value.size()) {
        if (value.substr(i, 5) != "xmlns") return std::nullopt;
        i += 5;
        std::string prefix;
        if (i < value.size() && value[i] == ':') {
            const std::size_t start = ++i;
            while (i < value.size() && value[i] != '=' && value[i] != ' ' && value[i] != '\t') ++i;
            prefix = std::string(value.substr(start, i - start));
            if (prefix.empty() || prefix.find(':') != std::string::npos) return std::nullopt;
        }
        skipBlanks();
        if (i >= value.size() || value[i] != '=') return std::nullopt;
        ++i;
        skipBlanks();
        if (i >= value.size() || (value[i] != '\'' && value[i] != '"')) return std::nullopt;
        const char quote = value[i++];
        const auto end = value.find(quote, i);
        if (end == std::string_view::npos) return std::nullopt;
        bindings.emplace_back(prefix, std::string(value.substr(i, end - i)));
        i = end + 1;
        skipBlanks();
    }
    return bindings;
}

std::vector<xmlNode*> XmlSelector::select(const TreeState& tree, xmlNode* context, std::string_view expression) {
    const DocumentProperties& props = *tree.props();
    const bool xpath = props.selectionLanguage == kLanguageXPath;
    auto isBound = [&](std::string_view prefix) {
        for (const auto& [p, uri] : props.selectionBindings)
            if (p == prefix) return true;
        return false;
    };
    const std::string text = xpath ? std::string(expression) : XslPatternTranslator::translate(expression, isBound);

    QuietLibxmlErrors quiet;
    XmlXPathContextHandle ctxt(xmlXPathNewContext(tree.doc()));
    if (!ctxt) throw XmlError(kResultFail, "Out of memory.");
    std::string message;
    ctxt->error = collectXPathError;
    ctxt->userData = &message;
    ctxt->node = context;
    for (const auto& [prefix, uri] : props.selectionBindings)
        if (!prefix.empty()) xmlXPathRegisterNs(ctxt.get(), asXml(prefix.c_str()), asXml(uri.c_str()));

    XmlXPathObjectHandle result(xmlXPathEvalExpression(asXml(text.c_str()), ctxt.get()));
    if (!result) {
        throw XmlError(kResultFail, (message.empty() ? std::string("Invalid selection expression") : message) +
                                        " in '" + std::string(expression) + "'.");
    }
    if (result->type != XPATH_NODESET) throw XmlError(kResultFail, "Expression does not return a DOM node.");
    std::vector<xmlNode*> nodes;
    if (result->nodesetval != nullptr) {
        nodes.reserve(static_cast<std::size_t>(result->nodesetval->nodeNr));
        for (int k = 0; k < result->nodesetval->nodeNr; ++k) {
            xmlNode* n = result->nodesetval->nodeTab[k];
            if (n != nullptr && n->type != XML_NAMESPACE_DECL) nodes.push_back(n);
        }
    }
    return nodes;
}

} // namespace msxml
