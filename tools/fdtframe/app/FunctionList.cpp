#include "tools/fdtframe/app/FunctionList.h"

#include "platform/win32/Utf16.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace fdtframe::app {

namespace {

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

void collect(xmlNode* node, std::vector<std::string>& names)
{
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("Function")) == 0) {
            std::string name = attribute(node, "name");
            if (name.empty())
                name = attribute(node, "label");
            if (!name.empty())
                names.push_back(std::move(name));
        }
        collect(node->children, names);
    }
}

} // namespace

std::vector<std::string> FunctionNames(const std::u16string& document)
{
    std::vector<std::string> names;
    if (document.empty())
        return names;
    const std::string text = win32::utf16ToUtf8(document);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (doc)
        collect(xmlDocGetRootElement(doc.get()), names);
    return names;
}

} // namespace fdtframe::app
