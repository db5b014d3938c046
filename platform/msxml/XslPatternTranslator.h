#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace msxml {

// Rewrites a selection expression of MSXML 3.0's default selection language (XSL Patterns) into
// XPath 1.0 with the same result:
// - an index predicate counts from 0: "[0]" becomes "[1]";
// - a name without prefix matches a node written without prefix, whatever namespace it lies in
//   (so "FDT" finds the root of a document with a default namespace);
// - a prefix that the selection namespaces do not bind matches nodes written with that prefix;
//   a bound prefix stays a namespace test.
// "//" at the start already searches from the document root in XPath. Syntax errors are left for
// the XPath compiler to report.
//
// The test for an element name without prefix is "*[name()='n']" unless the caller knows more of
// the document: when every element written without prefix lies in no namespace, it is the plain
// name test "n"; when they all lie in one namespace that no prefixed element uses, it is "p:n" with
// a prefix the caller binds to that namespace. Both give the same nodes, much faster.
class XslPatternTranslator {
public:
    using PrefixBound = std::function<bool(std::string_view prefix)>;
    struct UnprefixedElements {
        enum class Test { ByWrittenName, NoNamespace, InNamespace } test = Test::ByWrittenName;
        std::string prefix; // for InNamespace
    };
    static std::string translate(std::string_view pattern, const PrefixBound& isBound);
    // `usesUnprefixed`, when given, tells whether the pattern holds an element name without prefix.
    static std::string translate(std::string_view pattern, const PrefixBound& isBound,
                                 const UnprefixedElements& unprefixed, bool* usesUnprefixed = nullptr);
};

} // namespace msxml
