#include "tools/fdtframe/app/FunctionList.h"

#include "platform/win32/Utf16.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace fdtframe::app {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string attribute(xmlNode* node, const char* name)
{
    for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0)
            continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }
    return {};
}

std::string nameOf(xmlNode* node)
{
    std::string name = attribute(node, "name");
    return name.empty() ? attribute(node, "label") : name;
}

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
        visit(node);
        walk(node->children, visit);
    }
}

// A function id: a decimal number that fits a long.
bool parseId(const std::string& text, long& id)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

std::vector<std::string> FunctionNames(const std::u16string& document)
{
    std::vector<std::string> names;
    const Document doc = parse(document);
    if (doc)
        walk(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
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
            if ((!named(node, "Function") && !named(node, "StandardFunction")) ||
                !parseId(attribute(node, "functionId"), entry.id))
                return;
            entry.name = nameOf(node);
            if (xmlNode* application = child(node, "ApplicationId"); entry.name.empty() && application != nullptr)
                entry.name = attribute(application, "applicationId");
            if (entry.name.empty())
                entry.name = "function " + std::to_string(entry.id);
            if (xmlNode* status = child(node, "Status")) {
                entry.enabled = attribute(status, "enabled") != "0";
                entry.hidden = attribute(status, "hidden") == "1";
            }
            entries.push_back(std::move(entry));
        });
    return entries;
}

} // namespace fdtframe::app
