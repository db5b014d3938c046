#pragma once
#include "platform/msxml/XdrSchema.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace msxml {

// The schema cache: namespace ("x-schema:<file name>") -> compiled XDR schema. Documents validate
// against it on parse; nothing outside it is ever fetched. Shared by threads, so it locks itself.
class XdrSchemaCollection {
public:
    // "x-schema:" followed by the file name of `file`, in its own case.
    static std::string namespaceForFile(const std::filesystem::path& file);

    // Reads and compiles a schema file under `namespaceUri`, replacing one held under it.
    // Throws XmlError (reason names the file and the fault) when it cannot be read or compiled.
    void add(const std::string& namespaceUri, const std::filesystem::path& file);
    // The same from schema text (schemas built in memory).
    void addText(const std::string& namespaceUri, std::string_view text);
    void remove(const std::string& namespaceUri);

    std::shared_ptr<const XdrSchema> get(std::string_view namespaceUri) const;
    bool contains(std::string_view namespaceUri) const { return get(namespaceUri) != nullptr; }
    std::size_t length() const;
    // The namespace at `index` in the order of adding; empty past the end.
    std::string namespaceURI(std::size_t index) const;

private:
    void put(const std::string& namespaceUri, std::shared_ptr<const XdrSchema> schema);

    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<const XdrSchema>>> schemas_;
};

} // namespace msxml
