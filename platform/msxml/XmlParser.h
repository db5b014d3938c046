#pragma once
#include "platform/msxml/XmlHandles.h"
#include "platform/msxml/XmlParseError.h"

#include <string>
#include <string_view>

namespace msxml {

struct ParseResult {
    XmlDocHandle doc;       // null on failure
    XmlParseError error;    // errorCode 0 on success
    bool hasDeclaration = false;
    std::string standalone; // "yes", "no" or empty
};

// The one safe way this layer turns bytes into a libxml2 tree: no network, no DTD loading, no
// external entities; internal entities are expanded within fixed bounds; whitespace-only text
// nodes are dropped unless asked to keep them. Failures come back as parse-error fields.
class XmlParser {
public:
    // `isDecodedText`: the bytes are UTF-8 text handed over by a caller, so a declared encoding
    // (encoding='UTF-16' in a string) is ignored.
    static ParseResult parse(std::string_view bytes, bool isDecodedText, const std::string& url,
                             bool preserveWhiteSpace);
    // Line `line` (from 1) of UTF-8 source text, without its line break; empty past the end.
    static std::string sourceLineText(std::string_view text, long line);
};

} // namespace msxml
