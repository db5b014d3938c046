/*
 * Turns a libxml2 tree into text by walking it depth first and appending to a single string.
 * write() starts the walk, writeNode() picks the form by node type, and writeElement() comes back
 * to writeNode() through writeChildren(). The namespace bindings in force travel down as a Scope
 * passed by value, so what an element declares reaches its descendants but not its siblings. Each
 * walk starts with an empty Scope, which is why a node taken from deep in a tree gets the
 * declarations it had inherited.
 */
#include "platform/msxml/XmlSerializer.h"

#include "platform/msxml/DocumentState.h"

#include <map>

namespace msxml {
namespace {

using Scope = std::map<std::string, std::string>; // prefix ("" = default) -> namespace URI

void escapeText(std::string& out, const xmlChar* s) {
    if (s == nullptr) return;
    for (const char* p = asChars(s); *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p;
        }
    }
}

// Literal tabs and line breaks would be turned into spaces by a parser's attribute value
// normalisation; character references are exempt from it.
void escapeAttribute(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

std::string qualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string q;
    if (ns != nullptr && ns->prefix != nullptr) {
        q = asChars(ns->prefix);
        q += ':';
    }
    q += asChars(name);
    return q;
}

// Writes a declaration only if it changes what the scope holds, and records it there so that later
// calls for the same pair write nothing.
void declare(std::string& out, Scope& scope, const xmlChar* prefix, const xmlChar* href) {
    const std::string p = prefix ? asChars(prefix) : "";
    const std::string h = href ? asChars(href) : "";
    auto it = scope.find(p);
    // A prefix missing from the scope counts as bound to the empty URI. With "" bound to "u", a
    // call with two nulls writes xmlns=""; with an empty scope the same call writes nothing.
    if (it != scope.end() ? it->second == h : h.empty()) return;
    scope[p] = h;
    out += p.empty() ? " xmlns=\"" : " xmlns:" + p + "=\"";
    escapeAttribute(out, h);
    out += '"';
}

void writeNode(std::string& out, xmlNode* node, Scope scope);

void writeChildren(std::string& out, xmlNode* node, const Scope& scope) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) writeNode(out, c, scope);
}

void writeElement(std::string& out, xmlNode* node, Scope scope) {
    const std::string name = qualifiedName(node->name, node->ns);
    out += '<';
    out += name;
    // The element's own declarations go first, so the calls below for its name and attributes find
    // those prefixes bound already.
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) declare(out, scope, ns->prefix, ns->href);
    if (node->ns != nullptr) {
        declare(out, scope, node->ns->prefix, node->ns->href);
    } else if (xmlStrchr(node->name, ':') == nullptr) {
        declare(out, scope, nullptr, nullptr); // leaves an inherited default namespace: xmlns=""
    }
    // Declarations for attribute prefixes are finished before any attribute is written. An
    // attribute without a prefix needs none, and "xml" is bound by definition.
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next)
        if (a->ns != nullptr && a->ns->prefix != nullptr && !xmlStrEqual(a->ns->prefix, BAD_CAST "xml"))
            declare(out, scope, a->ns->prefix, a->ns->href);
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        out += ' ';
        out += qualifiedName(a->name, a->ns);
        out += "=\"";
        // With 1 as last argument the entity references in the value are replaced by their
        // content. An attribute without children may give null, written as an empty value.
        XmlCharHandle value(xmlNodeListGetString(node->doc, a->children, 1));
        escapeAttribute(out, value ? asChars(value.get()) : "");
        out += '"';
    }
    if (node->children == nullptr) {
        out += "/>";
        return;
    }
    out += '>';
    writeChildren(out, node, scope);
    out += "</";
    out += name;
    out += '>';
}

void writeNode(std::string& out, xmlNode* node, Scope scope) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
        // This scope is already the node's own copy, so it can be moved on.
        writeElement(out, node, std::move(scope));
        break;
    case XML_TEXT_NODE:
        escapeText(out, node->content);
        break;
    case XML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        if (node->content) out += asChars(node->content);
        out += "]]>";
        break;
    case XML_COMMENT_NODE:
        out += "<!--";
        if (node->content) out += asChars(node->content);
        out += "-->";
        break;
    case XML_PI_NODE:
        out += "<?";
        out += asChars(node->name);
        if (node->content && *node->content) {
            out += ' ';
            out += asChars(node->content);
        }
        out += "?>";
        break;
    case XML_ENTITY_REF_NODE:
        out += '&';
        out += asChars(node->name);
        out += ';';
        break;
    // xmlAttr and xmlNode share their leading fields, so the type can be read before the cast. A
    // lone attribute is written as name="value" without a declaration for its prefix.
    case XML_ATTRIBUTE_NODE: {
        auto* attr = reinterpret_cast<xmlAttr*>(node);
        out += qualifiedName(attr->name, attr->ns);
        out += "=\"";
        XmlCharHandle value(xmlNodeListGetString(node->doc, attr->children, 1));
        escapeAttribute(out, value ? asChars(value.get()) : "");
        out += '"';
        break;
    }
    case XML_DTD_NODE: {
        xmlBuffer* buffer = xmlBufferCreate();
        if (buffer != nullptr) {
            xmlNodeDump(buffer, node->doc, node, 0, 0);
            out.append(asChars(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
            xmlBufferFree(buffer);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

std::string XmlSerializer::write(const TreeState& tree, xmlNode* node) {
    std::string out;
    if (node == nullptr) return out;
    if (node->type == XML_DOCUMENT_NODE) {
        // A document without any node gives an empty string, even when hasDeclaration is set.
        if (xmlDocGetRootElement(tree.doc()) == nullptr && node->children == nullptr) return out;
        if (tree.hasDeclaration) {
            out += "<?xml version=\"1.0\"";
            if (!tree.standalone.empty()) out += " standalone=\"" + tree.standalone + "\"";
            out += "?>\r\n";
        }
        for (xmlNode* c = node->children; c != nullptr; c = c->next) {
            writeNode(out, c, {});
            out += "\r\n";
        }
        return out;
    }
    writeNode(out, node, {});
    return out;
}

void XmlSerializer::appendAttributeValue(std::string& out, std::string_view value) {
    // Without a NUL, find() returns npos and substr() keeps the whole value.
    escapeAttribute(out, value.substr(0, value.find('\0')));
}

std::string XmlSerializer::writeDeclaration(const xmlNs* declaration) {
    std::string out = declaration->prefix ? "xmlns:" + std::string(asChars(declaration->prefix)) + "=\"" : "xmlns=\"";
    escapeAttribute(out, declaration->href ? asChars(declaration->href) : "");
    out += '"';
    return out;
}

} // namespace msxml
