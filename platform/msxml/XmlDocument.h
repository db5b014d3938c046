#pragma once
#include "platform/msxml/XmlNode.h"
#include "platform/msxml/XmlNodeList.h"
#include "platform/msxml/XmlParseError.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace msxml {

struct DocumentShared;
class XdrSchemaCollection;

// A DOM document with the behaviour of an MSXML 3.0 DOMDocument: loading from text or file (never
// from the network, never expanding external entities), parseError, preserveWhiteSpace,
// validation on parse against an XDR schema collection, SelectionLanguage/SelectionNamespaces,
// the `xml` text and saving. Copies refer to the same document.
class XmlDocument {
public:
    // A new, empty document.
    XmlDocument();
    explicit XmlDocument(std::shared_ptr<DocumentShared> shared) : shared_(std::move(shared)) {}

    // False for the null document (the owner document of a document node).
    explicit operator bool() const { return shared_ != nullptr; }
    bool operator==(const XmlDocument& other) const { return shared_ == other.shared_; }

    // Parses text. A declared encoding is ignored: the text is already decoded. On failure the
    // document is empty, parseError() says why and the answer is false.
    bool loadXml(std::string_view text);
    bool loadXml16(std::u16string_view text);
    // Reads a file; the encoding comes from its byte order mark or declaration.
    bool load(const std::filesystem::path& path);
    // Writes the document as UTF-8 (replacing the file only once it is written whole).
    void save(const std::filesystem::path& path) const;
    const XmlParseError& parseError() const;
    // Validates the current tree against the schema collection (an error when none is set).
    XmlParseError validate();

    std::string xml() const;
    std::u16string xml16() const;

    XmlNode asNode() const;
    XmlNode documentElement() const;
    // Makes `element` the root element (replacing an existing one); answers it.
    XmlNode setDocumentElement(const XmlNode& element);

    XmlNode createElement(std::string_view qualifiedName);
    XmlNode createNode(XmlNodeType type, std::string_view qualifiedName, std::string_view namespaceUri);
    XmlNode createAttribute(std::string_view qualifiedName);
    XmlNode createTextNode(std::string_view text);
    XmlNode createCDATASection(std::string_view text);
    XmlNode createComment(std::string_view text);
    XmlNode createProcessingInstruction(std::string_view target, std::string_view data);

    XmlNodeList selectNodes(std::string_view expression) const { return asNode().selectNodes(expression); }
    XmlNode selectSingleNode(std::string_view expression) const { return asNode().selectSingleNode(expression); }

    bool preserveWhiteSpace() const;
    void setPreserveWhiteSpace(bool preserve);
    bool validateOnParse() const;
    void setValidateOnParse(bool validate);
    // Only "x-schema:" namespaces that the schema collection holds are ever resolved.
    bool resolveExternals() const;
    void setResolveExternals(bool resolve);
    std::shared_ptr<XdrSchemaCollection> schemas() const;
    void setSchemas(std::shared_ptr<XdrSchemaCollection> schemas);
    // "SelectionLanguage" ("XSLPattern" or "XPath") and "SelectionNamespaces"
    // ("xmlns:p='uri' ..."); other names and malformed values throw XmlError.
    void setProperty(std::string_view name, std::string_view value);
    std::string getProperty(std::string_view name) const;

    // The namespaces of the schemas the document was validated against (on load or by a
    // successful validate()), each once, in the order validation first used them. A document
    // loaded or built without validation has none, whatever namespaces it declares.
    std::vector<std::string> namespaces() const;

    const std::shared_ptr<DocumentShared>& shared() const { return shared_; }

private:
    bool parseInto(std::string_view bytes, bool isDecodedText, const std::string& url);

    std::shared_ptr<DocumentShared> shared_;
};

} // namespace msxml
