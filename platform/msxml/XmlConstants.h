#pragma once
#include <cstdint>

// Every fixed number and text of the XML layer: result codes, parse-error codes, property names,
// and the names of the XDR schema language.
namespace msxml {

// Result codes carried by XmlError; they use the COM HRESULT values, so the COM boundary can pass
// them on unchanged.
inline constexpr int32_t kResultFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kResultPointer = static_cast<int32_t>(0x80004003);
inline constexpr int32_t kResultInvalidArg = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kResultUnexpected = static_cast<int32_t>(0x8000FFFF);

// Parse-error codes (parseError.errorCode). Parsing and validation failures are reported in the
// MSXML range of codes; the reason text says what went wrong.
inline constexpr int32_t kParseMissingRoot = static_cast<int32_t>(0xC00CE558);
inline constexpr int32_t kParseEndTagMismatch = static_cast<int32_t>(0xC00CE56D);
inline constexpr int32_t kParseUnexpectedEnd = static_cast<int32_t>(0xC00CE55F);
inline constexpr int32_t kParseSyntax = static_cast<int32_t>(0xC00CE513);
inline constexpr int32_t kParseDuplicateAttribute = static_cast<int32_t>(0xC00CE50E);
inline constexpr int32_t kParseEntity = static_cast<int32_t>(0xC00CE002);
inline constexpr int32_t kParseEncoding = static_cast<int32_t>(0xC00CE55E);
inline constexpr int32_t kParseResourceNotFound = static_cast<int32_t>(0x800C0006);
inline constexpr int32_t kValidation = static_cast<int32_t>(0xC00CE014);
inline constexpr int32_t kValidationSchemaMissing = static_cast<int32_t>(0xC00CE011);

// Bounds for internal entities: a document may use them, but their expansion is capped so a
// nested-entity document ("billion laughs") fails instead of exhausting memory.
inline constexpr std::size_t kMaxEntityExpansionNodes = 100000;
inline constexpr std::size_t kMaxEntityExpansionBytes = 4 * 1024 * 1024;

// Document properties (setProperty / getProperty).
inline constexpr const char* kPropertySelectionLanguage = "SelectionLanguage";
inline constexpr const char* kPropertySelectionNamespaces = "SelectionNamespaces";
inline constexpr const char* kLanguageXslPattern = "XSLPattern";
inline constexpr const char* kLanguageXPath = "XPath";

// The namespace of namespace-declaration attributes ("xmlns", "xmlns:p").
inline constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Namespaces named by schema references: "x-schema:" followed by the schema's file name.
inline constexpr const char* kSchemaNamespacePrefix = "x-schema:";

// The XDR schema language: element and attribute names of a schema file, and the namespace of
// its data-type attributes (dt:type, dt:values, dt:minLength, dt:maxLength).
inline constexpr const char* kXdrDataTypesNamespace = "urn:schemas-microsoft-com:datatypes";
inline constexpr const char* kXdrSchema = "Schema";
inline constexpr const char* kXdrElementType = "ElementType";
inline constexpr const char* kXdrAttributeType = "AttributeType";
inline constexpr const char* kXdrElement = "element";
inline constexpr const char* kXdrAttribute = "attribute";
inline constexpr const char* kXdrGroup = "group";
inline constexpr const char* kXdrDatatype = "datatype";
inline constexpr const char* kXdrMinLength = "minLength";
inline constexpr const char* kXdrMaxLength = "maxLength";

} // namespace msxml
