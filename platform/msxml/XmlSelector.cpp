#include "platform/msxml/XmlSelector.h"

#include "platform/msxml/DocumentState.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"
#include "platform/msxml/XslPatternTranslator.h"

#include <libxml/xpathInternals.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace msxml {
namespace {

void collectXPathError(void* userData, xmlError* error) {
    auto* message = static_cast<std::string*>(userData);
    if (message->empty() && error != nullptr && error->message != nullptr) {
        *message = error->message;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' ')) message->pop_back();
    }
}

// Compiled expressions by selection language, bound prefixes and pattern text (and, for an XSL
// Pattern naming elements without prefix, by how the document lets those names be tested), one
// cache per thread: an expression is evaluated only by the thread that compiled it. Bounded: when
// full it starts over.
constexpr std::size_t kCachedExpressions = 256;

// The prefix bound to the namespace of the elements written without prefix, for their name tests.
constexpr const char* kUnprefixedPrefix = "zx-unprefixed";

struct CachedExpression {
    XmlXPathCompExprHandle compiled;
    bool usesUnprefixed = false; // an XSL Pattern with an element name without prefix
};

std::string cacheKey(const DocumentProperties& props, std::string_view expression) {
    std::string key;
    key.reserve(expression.size() + 32);
    if (props.selectionLanguage == kLanguageXPath) {
        key += 'X';
    } else {
        // An XSL Pattern's translation depends on which prefixes are bound.
        key += 'P';
        for (const auto& [prefix, uri] : props.selectionBindings) {
            key += prefix;
            key += ' ';
        }
    }
    key += '\n';
    key += expression;
    return key;
}

bool sameUri(const xmlNs* a, const xmlNs* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return xmlStrEqual(a->href, b->href) != 0;
}

// How the elements written without prefix in the tree that holds `node` can be told by a plain name
// test (see XslPatternTranslator); the URI of their namespace in `uri`.
XslPatternTranslator::UnprefixedElements::Test unprefixedTest(xmlNode* node, std::string& uri) {
    using Test = XslPatternTranslator::UnprefixedElements::Test;
    xmlNode* top = node;
    while (top->parent != nullptr) top = top->parent;
    const xmlNs* unprefixed = nullptr; // the namespace of the first element written without prefix
    bool seen = false;
    std::vector<const xmlNs*> prefixed; // the distinct declarations of prefixed elements
    for (xmlNode* n = top; n != nullptr;) {
        if (n->type == XML_ELEMENT_NODE) {
            const xmlNs* ns = n->ns;
            if (ns == nullptr || ns->prefix == nullptr) {
                if (!seen) {
                    unprefixed = ns;
                    seen = true;
                } else if (!sameUri(ns, unprefixed)) {
                    return Test::ByWrittenName;
                }
            } else if (std::find(prefixed.begin(), prefixed.end(), ns) == prefixed.end()) {
                prefixed.push_back(ns);
            }
        }
        // Depth first through the elements (and the document or fragment at the top).
        const bool container = n->type == XML_ELEMENT_NODE || n == top;
        if (container && n->children != nullptr) {
            n = n->children;
            continue;
        }
        while (n != top && n->next == nullptr) n = n->parent;
        n = n == top ? nullptr : n->next;
    }
    if (unprefixed == nullptr) return Test::NoNamespace;
    for (const xmlNs* ns : prefixed)
        if (sameUri(ns, unprefixed)) return Test::ByWrittenName;
    uri = asChars(unprefixed->href);
    return Test::InNamespace;
}

} // namespace

const xmlXPathCompExpr* XmlSelector::compiledExpression(const DocumentProperties& props, std::string_view expression,
                                                       xmlNode* context, ThreadContext& selection) {
    using Unprefixed = XslPatternTranslator::UnprefixedElements;
    thread_local std::unordered_map<std::string, CachedExpression> cache;
    xmlXPathContext* ctxt = selection.context.get();
    auto isBound = [&](std::string_view prefix) {
        for (const auto& [p, uri] : props.selectionBindings)
            if (p == prefix) return true;
        return false;
    };
    const bool xpath = props.selectionLanguage == kLanguageXPath;
    // Compiled against the context for its error report; the expression keeps nothing of it.
    auto compile = [&](std::string key, const Unprefixed& unprefixed) -> const CachedExpression* {
        bool usesUnprefixed = false;
        const std::string text =
            xpath ? std::string(expression) : XslPatternTranslator::translate(expression, isBound, unprefixed, &usesUnprefixed);
        XmlXPathCompExprHandle compiled(xmlXPathCtxtCompile(ctxt, asXml(text.c_str())));
        if (!compiled) return nullptr;
        if (cache.size() >= kCachedExpressions) cache.clear();
        return &cache.insert_or_assign(std::move(key), CachedExpression{std::move(compiled), usesUnprefixed}).first->second;
    };

    std::string key = cacheKey(props, expression);
    const auto found = cache.find(key);
    const CachedExpression* entry = found != cache.end() ? &found->second : compile(key, Unprefixed{});
    if (entry == nullptr) return nullptr;
    if (!entry->usesUnprefixed || isBound(kUnprefixedPrefix)) return entry->compiled.get();

    // Element names without prefix: the faster test the document allows, if any.
    Unprefixed unprefixed{Unprefixed::Test::ByWrittenName, kUnprefixedPrefix};
    std::string uri;
    unprefixed.test = unprefixedTest(context, uri);
    if (unprefixed.test == Unprefixed::Test::ByWrittenName) return entry->compiled.get();
    if (unprefixed.test == Unprefixed::Test::InNamespace && selection.unprefixedUri != uri) {
        xmlXPathRegisterNs(ctxt, asXml(kUnprefixedPrefix), asXml(uri.c_str()));
        selection.unprefixedUri = uri;
    }
    key += unprefixed.test == Unprefixed::Test::NoNamespace ? "\n-" : "\n+";
    const auto special = cache.find(key);
    const CachedExpression* faster = special != cache.end() ? &special->second : compile(std::move(key), unprefixed);
    return faster != nullptr ? faster->compiled.get() : nullptr;
}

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
    std::lock_guard lock(tree.selection().lock);
    QuietLibxmlErrors quiet;
    // Making a context (its function table above all) costs more than a selection in a small
    // document: the thread's one serves every document in turn.
    thread_local ThreadContext selection;
    if (!selection.context) {
        selection.context.reset(xmlXPathNewContext(nullptr));
        if (!selection.context) throw XmlError(kResultFail, "Out of memory.");
    }
    xmlXPathContext* ctxt = selection.context.get();
    ctxt->doc = tree.doc();
    if (selection.registered != props.selectionBindings) {
        xmlXPathRegisteredNsCleanup(ctxt);
        selection.registered.clear();
        selection.unprefixedUri.clear();
        for (const auto& [prefix, uri] : props.selectionBindings)
            if (!prefix.empty()) xmlXPathRegisterNs(ctxt, asXml(prefix.c_str()), asXml(uri.c_str()));
        selection.registered = props.selectionBindings;
    }
    std::string message;
    ctxt->error = collectXPathError;
    ctxt->userData = &message;
    ctxt->node = context;
    ctxt->contextSize = -1;
    ctxt->proximityPosition = -1;
    struct Detach {
        xmlXPathContext* ctxt;
        ~Detach() {
            ctxt->userData = nullptr;
            ctxt->error = nullptr;
            ctxt->node = nullptr;
            ctxt->doc = nullptr;
        }
    } detach{ctxt};

    const xmlXPathCompExpr* compiled = compiledExpression(props, expression, context, selection);
    XmlXPathObjectHandle result(compiled != nullptr ? xmlXPathCompiledEval(const_cast<xmlXPathCompExpr*>(compiled), ctxt) : nullptr);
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
