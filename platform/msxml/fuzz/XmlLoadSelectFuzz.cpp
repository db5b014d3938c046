#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// A small schema under "x-schema:F.xml", so inputs in that namespace reach the validator.
std::shared_ptr<msxml::XdrSchemaCollection> schemas() {
    static const auto collection = [] {
        auto c = std::make_shared<msxml::XdrSchemaCollection>();
        c->addText("x-schema:F.xml",
                   "<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
                   "<AttributeType name='n' dt:type='ui1' required='yes'/><AttributeType name='e' dt:type='enumeration' "
                   "dt:values='a b'/><AttributeType name='i' dt:type='id'/><AttributeType name='r' dt:type='idref'/>"
                   "<AttributeType name='s' dt:minLength='1' dt:maxLength='4'/>"
                   "<AttributeType name='b' dt:type='bin.base64' dt:maxLength='3'/>"
                   "<ElementType name='L' content='textOnly' dt:type='dateTime'/>"
                   "<ElementType name='E' content='eltOnly' model='closed'><attribute type='n'/><attribute type='e' "
                   "default='a'/><attribute type='i'/><attribute type='r'/><attribute type='s'/><attribute type='b'/><group order='one' minOccurs='0' maxOccurs='*'>"
                   "<element type='E'/><element type='L'/></group><element type='L' minOccurs='0'/></ElementType>"
                   "<ElementType name='R' content='mixed' model='open'><element type='E' maxOccurs='*'/></ElementType>"
                   "</Schema>");
        return c;
    }();
    return collection;
}

} // namespace

// Input: a selection expression, a NUL byte, then a document. The document is parsed (and, in
// the schema's namespace, validated), selected from in both selection languages, written out and
// read back again; then the root's namespace declarations move to a copy of it and the document
// is written once more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view expression = split == std::string_view::npos ? std::string_view("//*") : input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    msxml::XmlDocument doc;
    doc.setSchemas(schemas());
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
    msxml::XmlNode root = doc.documentElement();
    if (!root) return 0;
    msxml::XmlNode copy = root.cloneNode(false);
    for (const auto& attribute : root.attributes()) {
        if (attribute.namespaceURI() != msxml::kXmlnsNamespace) continue;
        root.removeAttribute(attribute.nodeName());
        try {
            copy.setAttributeNode(attribute);
        } catch (const msxml::XmlError&) {
        }
    }
    (void)doc.xml();
    (void)copy.xml();
    return 0;
}
