#pragma once
#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace msxml {

class TreeState;

// Writes nodes in MSXML's `xml` form: double-quoted attributes, "<a/>" for an element without
// children, "&lt; &gt; &amp;" in text (and "&quot;" plus character references for tab and line
// breaks in attribute values, so values survive a reload), CR LF after each top-level node of a
// document, and the XML declaration without its encoding (the text is no longer encoded).
// Namespace declarations that a node needs but does not carry are written on it, so the text of
// any node parses on its own.
class XmlSerializer {
public:
    static std::string write(const TreeState& tree, xmlNode* node);
    // A namespace declaration as an attribute: xmlns="uri" or xmlns:p="uri".
    static std::string writeDeclaration(const xmlNs* declaration);
    // Appends an attribute value as write() writes it between its quotes (up to a NUL, as stored).
    static void appendAttributeValue(std::string& out, std::string_view value);
};

} // namespace msxml
