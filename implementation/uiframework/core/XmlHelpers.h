#pragma once
// XML helpers of the user-interface framework over the DOM layer (platform/msxml).
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNode.h"

#include <optional>
#include <string>
#include <string_view>

namespace uiframework {

// The parsed document (XPath selection, no validation, no externals), or nothing when the text is
// not well-formed.
std::optional<msxml::XmlDocument> LoadXmlText(std::u16string_view text);
// The text of the first node the path selects from `node`, or the default when it selects nothing.
// A null node raises _com_error(E_POINTER).
std::u16string ReadXPathValue(const msxml::XmlNode& node, std::string_view path, std::u16string_view defaultValue);
// Sets (or adds) the attribute on `node`, or on the node `path` selects; false for a null node or
// a path that selects nothing.
bool WriteAttributeValue(const msxml::XmlNode& node, std::string_view path, std::string_view name,
                         std::u16string_view value);

} // namespace uiframework
