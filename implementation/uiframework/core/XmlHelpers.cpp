/*
 * Parses XML text into a DOM document and reads or writes single values in it by XPath. Node
 * values are UTF-8 in the DOM layer and UTF-16 for the callers, so both directions convert here.
 */
#include "implementation/uiframework/core/XmlHelpers.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlNodeList.h"

namespace uiframework {

std::optional<msxml::XmlDocument> LoadXmlText(std::u16string_view text)
{
    msxml::XmlDocument document;
    // Validation and externals are switched off before loadXml16, because they govern the parse
    // itself.
    document.setValidateOnParse(false);
    document.setResolveExternals(false);
    document.setProperty("SelectionLanguage", "XPath");
    if (!document.loadXml16(text))
        return std::nullopt;
    return document;
}

std::u16string ReadXPathValue(const msxml::XmlNode& node, std::string_view path, std::u16string_view defaultValue)
{
    if (!node)
        _com_issue_error(E_POINTER);
    const msxml::XmlNode found = node.selectSingleNode(path);
    if (!found)
        return std::u16string(defaultValue);
    // Attributes and text nodes have a node value; an element has none, so its text content is
    // used instead.
    const auto value = found.nodeValue();
    return com::utf8ToUtf16(value ? *value : found.text());
}

bool WriteAttributeValue(const msxml::XmlNode& node, std::string_view path, std::string_view name,
                         std::u16string_view value)
{
    if (!node)
        return false;
    msxml::XmlNode target = path.empty() ? node : node.selectSingleNode(path);
    if (!target)
        return false;
    target.setAttribute(name, com::utf16ToUtf8(value));
    return true;
}

} // namespace uiframework
