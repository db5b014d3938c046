#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Input: a selection expression, a NUL byte, then a document. The document is parsed, selected
// from in both selection languages, and written out again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view expression = split == std::string_view::npos ? std::string_view("//*") : input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    msxml::XmlDocument doc;
    if (!doc.loadXml(text)) return 0;
    for (const char* language : {"XSLPattern", "XPath"}) {
        doc.setProperty("SelectionLanguage", language);
        try {
            msxml::XmlNodeList nodes = doc.selectNodes(expression);
            for (const auto& node : nodes) (void)node.xml();
        } catch (const msxml::XmlError&) {
        }
    }
    msxml::XmlDocument again;
    (void)again.loadXml(doc.xml());
    return 0;
}
