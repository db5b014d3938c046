#include "implementation/dtmbaselibrary/Translator.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/msxml/Utf16.h"
#include "platform/msxml/XmlNodeList.h"

namespace {

// From any node of a document: every attribute of every element of that document.
constexpr const char* kAllAttributesQuery = "//@*";

} // namespace

bool CTranslator::IsPlaceholder(std::u16string_view value, std::u16string_view& key)
{
    if (value.size() < 2 || value.front() != u'{' || value.back() != u'}')
        return false;
    key = value.substr(1, value.size() - 2);
    return true;
}

void CTranslator::TranslateAttributeValues(const msxml::XmlNode& node)
{
    if (!node)
        throw CBaseException(DTM_LOCATION("CTranslator::TranslateAttributeValues"),
                             FrameworkError::InvalidFunctionArgument, _bstr_t());
    const msxml::XmlNodeList attributes = XmlCall([&] { return node.selectNodes(kAllAttributesQuery); });
    // The list is a snapshot taken before any change, so a translated value is not looked at again.
    for (std::size_t i = 0; i < attributes.length(); ++i) {
        msxml::XmlNode attribute = attributes.item(i);
        const std::u16string value = XmlCall([&] { return attribute.nodeValue16().value_or(u""); });
        std::u16string_view key;
        if (!IsPlaceholder(value, key))
            continue;
        const _bstr_t text = GetLanguageText(_bstr_t(key));
        XmlCall([&] { attribute.setNodeValue(msxml::toUtf8(text.view())); });
    }
}
