/*
 * Turns the XML documents a DTM gives the frame into plain lists and structs, using libxml2. Each
 * reader parses its document and walks all elements in document order, picking them by local name,
 * so neither namespace prefix nor nesting depth matters. An empty or unreadable document yields an
 * empty list, except that a user message falls back to the raw text. Nothing is shared between
 * calls, and the results are copies that outlast the parsed tree.
 */
#include "tools/fdtframe/app/FunctionList.h"

#include "platform/win32/Utf16.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace fdtframe::app {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// libxml2 keeps the prefix apart from the name, so fdt:Function and Function both match
// "Function".
bool named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// A missing attribute and an empty one both give an empty string. The node must be an element, as
// other node types have no property list.
std::string attribute(xmlNode* node, const char* name)
{
    for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0)
            continue;
        // The value comes with its entities resolved, in memory the caller must free, or as null
        // for an empty attribute; it is copied before the release.
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }
    return {};
}

// What a menu shows: the label (the text in the user's language), else the name.
std::string nameOf(xmlNode* node)
{
    std::string label = attribute(node, "label");
    return label.empty() ? attribute(node, "name") : label;
}

// Looks at direct children only and returns the first match.
xmlNode* child(xmlNode* node, const char* name)
{
    for (xmlNode* each = node->children; each != nullptr; each = each->next)
        if (named(each, name))
            return each;
    return nullptr;
}

Document parse(const std::u16string& document)
{
    if (document.empty())
        return Document(nullptr, xmlFreeDoc);
    const std::string text = win32::utf16ToUtf8(document);
    // The encoding passed here overrides the one in the XML declaration, which may still say
    // UTF-16 although the text has been converted. The options keep the parser off the network and
    // silent; text it cannot parse gives a null document.
    return Document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                    xmlFreeDoc);
}

// Every element below and beside the node, in document order.
void walk(xmlNode* node, const std::function<void(xmlNode*)>& visit)
{
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // The parent is visited before its children, and they are walked even when the visitor
        // returns early, so a skipped group does not hide the functions inside it.
        visit(node);
        walk(node->children, visit);
    }
}

// A decimal number of at most `digits` digits no greater than `highest`.
bool parseNumber(const std::string& text, std::size_t digits, long highest, long& value)
{
    // The length limit keeps strtol in range: nine digits stay below the limit of a 32-bit long.
    // Signs and blanks are refused. With 3 digits and a highest of 126, "126" passes, "127" is too
    // high and "0005" too long.
    if (text.empty() || text.size() > digits || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value <= highest;
}

// Four upper-case hexadecimal digits of a 16-bit number, as a channel scan writes an ident number.
std::string hex16(long value)
{
    char text[8];
    // Padded with zeros: 7 gives 0007 and 32925 gives 809D.
    std::snprintf(text, sizeof text, "%04lX", value & 0xFFFF);
    return text;
}

bool isHex16(const std::string& text)
{
    // Lower-case digits are accepted too, and the caller keeps them as written.
    return text.size() == 4 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

} // namespace

std::vector<std::string> FunctionNames(const std::u16string& document)
{
    std::vector<std::string> names;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
            // Standard functions are not listed here, unlike in FunctionEntries, and a function
            // without label and name is left out.
            if (!named(node, "Function"))
                return;
            std::string name = nameOf(node);
            if (!name.empty())
                names.push_back(std::move(name));
        });
    return names;
}

std::vector<FunctionEntry> FunctionEntries(const std::u16string& document)
{
    std::vector<FunctionEntry> entries;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
            FunctionEntry entry;
            // Without a valid id a function could be neither opened nor invoked, so it gets no
            // entry.
            if ((!named(node, "Function") && !named(node, "StandardFunction")) ||
                !parseNumber(attribute(node, "functionId"), 9, 999999999, entry.id))
                return;
            entry.name = nameOf(node);
            // A function with neither label nor name takes the application id of its child
            // element, and failing that a text such as "function 12".
            if (xmlNode* application = child(node, "ApplicationId"); entry.name.empty() && application != nullptr)
                entry.name = attribute(application, "applicationId");
            if (entry.name.empty())
                entry.name = "function " + std::to_string(entry.id);
            if (xmlNode* status = child(node, "Status")) {
                // Only "0" disables and only "1" hides, so a status that lacks these attributes
                // leaves the function enabled and visible.
                entry.enabled = attribute(status, "enabled") != "0";
                entry.hidden = attribute(status, "hidden") == "1";
            }
            entries.push_back(std::move(entry));
        });
    return entries;
}

// Accepts two forms of scan answer and brings both to an address from 0 to 126 and an ident number
// of four hexadecimal digits. A slave with either value missing or invalid is left out, and the
// rest are still read.
std::vector<ScannedSlave> ScannedSlaves(const std::u16string& document)
{
    std::vector<ScannedSlave> slaves;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
            ScannedSlave slave;
            long address = 0;
            long ident = 0;
            if (named(node, "ProfibusDevice")) {
                // In this form the ident number is decimal and is converted: "32925" becomes 809D.
                // The protocol is not set.
                if (!parseNumber(attribute(node, "busAddress"), 3, 126, address) ||
                    !parseNumber(attribute(node, "deviceTypeId"), 5, 0xFFFF, ident))
                    return;
                slave.identNumber = hex16(ident);
            } else if (named(node, "ScanIdentification_DP") || named(node, "ScanIdentification_PA")) {
                xmlNode* at = child(node, "IdAddress");
                xmlNode* type = child(node, "IdTypeID");
                // The null tests come first because attribute() reads through the node it is
                // given.
                if (at == nullptr || type == nullptr || !parseNumber(attribute(at, "slaveAddress"), 3, 126, address))
                    return;
                slave.identNumber = attribute(type, "identNumber");
                if (!isHex16(slave.identNumber))
                    return;
                xmlNode* protocol = child(node, "IdBusProtocol");
                const std::string name = protocol != nullptr ? attribute(protocol, "busProtocol") : "";
                // An unknown or missing protocol does not drop the slave; its protocol is just
                // left empty.
                slave.protocol = name == "protocol_PA" ? "PA" : name == "protocol_DP" ? "DP" : "";
            } else {
                return;
            }
            slave.address = static_cast<int>(address);
            slaves.push_back(std::move(slave));
        });
    return slaves;
}

std::vector<TopologyChild> TopologyChildren(const std::u16string& document)
{
    std::vector<TopologyChild> children;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
            // Both values are taken as text without a number check, so a missing attribute gives
            // an empty string and the child is still listed.
            if (named(node, "Dev"))
                children.push_back({attribute(node, "b"), attribute(node, "f")});
        });
    return children;
}

UserMessage ReadUserMessage(const std::u16string& document)
{
    UserMessage message;
    bool found = false;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
            if (named(node, "FDTUserMessage")) {
                found = true;
                message.title = attribute(node, "title");
                message.type = attribute(node, "messageType");
            } else if (named(node, "TextLine")) {
                // Lines are joined by line breaks, with none before the first: "A" and "B" give
                // two lines.
                message.text += (message.text.empty() ? "" : "\n") + attribute(node, "string");
            }
        });
    // Without the message element, the whole document is returned as UTF-8, so that what the DTM
    // sent is not lost.
    if (!found)
        return {{}, {}, win32::utf16ToUtf8(document)};
    return message;
}

} // namespace fdtframe::app
