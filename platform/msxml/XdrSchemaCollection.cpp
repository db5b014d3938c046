/*
 * Keeps compiled schemas under their namespaces for use by several threads. add and addText read,
 * parse and compile outside the lock and hand the finished schema to put, so a schema that fails
 * throws before the list is touched and an earlier one under the same namespace stays in use. The
 * list is a vector searched from the front, and namespaceURI reports its entries by position.
 */
#include "platform/msxml/XdrSchemaCollection.h"

#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlError.h"
#include "platform/msxml/XmlParser.h"

#include <fstream>
#include <iterator>

namespace msxml {
namespace {

std::shared_ptr<const XdrSchema> compileBytes(const std::string& namespaceUri, std::string_view bytes, bool isText,
                                              const std::string& source) {
    ParseResult parsed = XmlParser::parse(bytes, isText, source, false);
    if (!parsed.doc) {
        throw XmlError(parsed.error.errorCode, "Schema '" + source + "' does not parse: " + parsed.error.reason +
                                                   " (line " + std::to_string(parsed.error.line) + ")");
    }
    std::string error;
    auto schema = XdrSchema::compile(parsed.doc.get(), namespaceUri, error);
    if (!schema) throw XmlError(kResultFail, "Schema '" + source + "' is not valid: " + error);
    return schema;
}

} // namespace

std::string XdrSchemaCollection::namespaceForFile(const std::filesystem::path& file) {
    return std::string(kSchemaNamespacePrefix) + file.filename().string();
}

void XdrSchemaCollection::add(const std::string& namespaceUri, const std::filesystem::path& file) {
    // Opened in binary mode so that the parser gets the bytes of the file unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw XmlError(kParseResourceNotFound, "Schema file '" + file.string() + "' cannot be read.");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    put(namespaceUri, compileBytes(namespaceUri, bytes, false, file.string()));
}

void XdrSchemaCollection::addText(const std::string& namespaceUri, std::string_view text) {
    put(namespaceUri, compileBytes(namespaceUri, text, true, namespaceUri));
}

void XdrSchemaCollection::put(const std::string& namespaceUri, std::shared_ptr<const XdrSchema> schema) {
    std::lock_guard lock(mutex_);
    for (auto& entry : schemas_) {
        if (entry.first == namespaceUri) {
            // Replacing in place keeps the entry's position; a new namespace goes to the end.
            entry.second = std::move(schema);
            return;
        }
    }
    schemas_.emplace_back(namespaceUri, std::move(schema));
}

void XdrSchemaCollection::remove(const std::string& namespaceUri) {
    std::lock_guard lock(mutex_);
    // Later entries move down by one position. A caller that already holds the schema keeps it
    // through its shared_ptr.
    std::erase_if(schemas_, [&](const auto& entry) { return entry.first == namespaceUri; });
}

std::shared_ptr<const XdrSchema> XdrSchemaCollection::get(std::string_view namespaceUri) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : schemas_)
        if (entry.first == namespaceUri) return entry.second;
    return nullptr;
}

std::size_t XdrSchemaCollection::length() const {
    std::lock_guard lock(mutex_);
    return schemas_.size();
}

std::string XdrSchemaCollection::namespaceURI(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // length and this call lock separately, so the list can shrink in between; an index that has
    // become too large gives an empty string.
    return index < schemas_.size() ? schemas_[index].first : std::string();
}

} // namespace msxml
