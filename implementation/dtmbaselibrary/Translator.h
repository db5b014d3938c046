#pragma once
// Replaces language keys in braces in attribute values ("{dtmFunctions}") by the texts of the
// current language, right after a document template is loaded.
#include "platform/msxml/XmlNode.h"

class CTranslator {
public:
    virtual ~CTranslator() = default;

    // Every attribute of the whole document that `node` belongs to whose value is "{" key "}" gets
    // the language text of the key (the missing-text marker and the key for an unknown key). Other
    // values stay. Raises 551 for a null node.
    void TranslateAttributeValues(const msxml::XmlNode& node);

    // Whether the value is a placeholder; `key` is the text between its braces.
    static bool IsPlaceholder(std::u16string_view value, std::u16string_view& key);
};
