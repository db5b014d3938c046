#pragma once
// The driver's tagged tree: named nodes in which a value is kept as the name of a key node's first
// child, with an optional block of bytes per node, and a binary file form shared with the driver
// configuration tool. The driver keeps its parameter tree, its configuration, the per-station data
// cache and the manufacturer list in it.
//
// A node owns its children. Names compare without regard to case unless the case-sensitive flag of
// the node doing the comparison is set. The class takes no locks: each tree belongs to one thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace storage {
class StorageInput;
class StorageOutput;
} // namespace storage

namespace quandrix {

class StorageNode {
public:
    // The kind byte that opens a plain node's record in a file.
    static constexpr std::uint8_t KindStorageNode = 16;

    StorageNode();
    explicit StorageNode(std::string_view name);
    virtual ~StorageNode();
    StorageNode(const StorageNode&) = delete;
    StorageNode& operator=(const StorageNode&) = delete;

    virtual std::string_view ClassName() const { return "StorageNode"; }
    virtual std::uint8_t Kind() const { return KindStorageNode; }
    // A new child for a kind byte read from a file; none for a kind this tree does not know.
    virtual std::unique_ptr<StorageNode> CreateChild(std::uint8_t kind) const;

    // --- Name, data, attribute, flags
    // -1 (unchanged) when the parent keeps unique names and already has another child of that name.
    int SetName(std::string_view name);
    const std::string& GetName() const { return name_; }
    // The node keeps its own copy of the bytes; no bytes (or length 0) release the data.
    void SetData(const std::uint8_t* bytes, std::size_t length);
    std::span<const std::uint8_t> GetData() const { return data_; }
    std::size_t GetDataLength() const { return data_.size(); }
    std::uint16_t GetAttribute() const { return attribute_; }
    void SetAttribute(std::uint16_t attribute) { attribute_ = attribute; }
    void SetMaxChildren(int maxChildren) { maxChildren_ = maxChildren; }
    void SetUniqueNames(bool on) { uniqueNames_ = on; }
    void SetCaseSensitive(bool on) { caseSensitive_ = on; }
    bool IsCaseSensitive() const { return caseSensitive_; }

    // Compares two names the way `node` does: without regard to case, or byte by byte when the node's
    // case-sensitive flag is set (no node: without regard to case).
    static int CompareNames(const StorageNode* node, std::string_view a, std::string_view b);

    // --- Children
    // Appends the child; null (the child is dropped) when the maximum number of children is reached or
    // the unique-names rule is broken (neither is checked for a first child).
    StorageNode* AddChild(std::unique_ptr<StorageNode> child);
    StorageNode* AddNamedChild(std::string_view name);
    // Replaces the child `key` (with its subtree) by a new last child `key` whose only child is `value`;
    // the new key node.
    StorageNode* SetValue(std::string_view key, std::string_view value);
    // SetValue with the number's decimal text.
    StorageNode* SetIntValue(std::string_view key, long long value) { return SetValue(key, std::to_string(value)); }
    StorageNode* FindChild(std::string_view name) const;
    StorageNode* FindPath(std::initializer_list<std::string_view> names) const;
    StorageNode* FindOrCreatePath(std::initializer_list<std::string_view> names);
    // 0 after deleting the node at the path with its subtree, -1 when there is none.
    int DeletePath(std::initializer_list<std::string_view> names);
    StorageNode* ChildAt(std::size_t index) const;
    // Follows child positions; a negative number ends the path.
    StorageNode* ChildAtPath(std::initializer_list<int> positions) const;
    // Unlinks the child and deletes it with its subtree; -1 when it is not a child of this node.
    int RemoveChild(StorageNode* child);
    // Unlinks the child and hands it over with its subtree; none when it is not a child of this node.
    std::unique_ptr<StorageNode> TakeChild(StorageNode* child);
    void DeleteChildren();
    std::size_t ChildCount() const { return children_.size(); }

    // --- Navigation
    StorageNode* Parent() const { return parent_; }
    StorageNode* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    StorageNode* LastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    StorageNode* Root();
    StorageNode* FirstSibling();
    StorageNode* LastSibling();
    StorageNode* PrevSibling() const;
    StorageNode* NextSibling() const;
    // The next node in pre-order below the root of this tree; none after the last.
    StorageNode* NextInPreOrder() const;
    int Depth() const;

    // --- Values: a key's value is the name of its first child
    // The value of `key` read as a decimal number (reading stops at the first other character, so
    // "0x1F" reads 0); a missing key or value sets *failure to -1 and gives 0.
    long long GetIntValue(std::string_view key, int* failure = nullptr) const;
    // The value of the node at the path; none when the path or the value is missing.
    std::optional<std::string> GetTextValue(std::initializer_list<std::string_view> path) const;

    // --- Files
    // Writes the tree to a new file that replaces `path` only once it is complete (an existing file
    // keeps its permissions, a new one is readable by its owner only); -1 for an empty path, a tree
    // without children, or a failed write (the old file then stays, no partial file is left). On -1,
    // `error` (when given) receives why, for a failed write the file and the system's reason
    // ("cannot write /x/t.bin: No space left on device").
    int SaveToFile(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Replaces the children by the file's tree. -1 for an empty path, a file that cannot be read, a
    // foreign file (first byte not this node's kind; the node is then left without children) and a
    // damaged file (the part read before the damage stays). On -1, `reason` (when given) receives
    // what is wrong, in words for the user ("the file ends at byte 57, in the middle of a record").
    int LoadFromFile(const std::filesystem::path& path, std::string* reason = nullptr);
    // Writes "<3 blanks per ancestor><name>\n" for this node and its following siblings, each followed
    // by its subtree, replacing the file whole as SaveToFile does. -1 when the file cannot be written,
    // with the file and the system's reason in `error` when given.
    int WriteTextDump(const std::filesystem::path& path, std::string* error = nullptr) const;

    // The record of this node and its subtree; -1 for a name or data block the format cannot hold or
    // a tree nested too deeply.
    virtual int WriteNode(storage::StorageOutput& out) const;
    // Reads the rest of a record (after its kind byte) into this node. On a failure before the
    // children the node stays unchanged; children read before a failing one stay. `reason` (when
    // given and still empty) receives what is wrong with the first record that failed.
    virtual int ReadNode(storage::StorageInput& in, std::string* reason = nullptr);

private:
    std::size_t IndexOf(const StorageNode* child) const;
    void WriteTextDumpLines(std::string& out) const;

    int maxChildren_ = 0;
    bool uniqueNames_ = false;
    bool caseSensitive_ = false;
    StorageNode* parent_ = nullptr;
    std::vector<std::unique_ptr<StorageNode>> children_;
    std::string name_;
    std::vector<std::uint8_t> data_;
    std::uint16_t attribute_ = 0;
};

} // namespace quandrix
