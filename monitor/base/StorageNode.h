#pragma once
// A named tree node with an optional byte value, a 16-bit user word and an ordered list of children,
// which writes itself and its subtree as a tagged binary file and reads it back (StorageFormat.h). A
// node owns its children; a subclass overrides TypeName, TypeCode and CreateChild, so that a file can
// rebuild a tree of mixed node classes (the reader asks the parent to create a child for each type
// byte).
#include "monitor/base/StorageRecord.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace monitor {

enum class ChildPosition { First, Last };

// The codes of StorageNode::Navigate.
enum NavigateCode {
    NavigateTopLeft = 0,       // the root of the start node's tree
    NavigateFirstSibling = 1,
    NavigateLastSibling = 2,
    NavigatePrevSibling = 3,
    NavigateNextSibling = 4,
    NavigateNextDepthFirst = 5,  // first child, else next sibling, else the next sibling of the nearest ancestor
    NavigateSiblingAt = 6,       // the sibling `count` places after the first
    NavigateFirstChild = 7,
    NavigateParent = 8,
};

class StorageNode {
public:
    StorageNode();
    explicit StorageNode(const char* name);
    virtual ~StorageNode();
    StorageNode(const StorageNode&) = delete;
    StorageNode& operator=(const StorageNode&) = delete;

    virtual const char* TypeName() const;
    // The byte that opens the node's record in a file.
    virtual std::uint8_t TypeCode() const;
    // Hooks around taking a child out of the tree.
    virtual void BeforeUnlink(StorageNode& child);
    virtual void AfterUnlink(StorageNode& child);
    // Names compared by the parent's rules, negated when the parent (or a root itself) is Descending.
    virtual int Compare(const StorageNode& other) const;
    // A new empty node for a type byte read from a file; null for a type this node does not know.
    virtual std::unique_ptr<StorageNode> CreateChild(std::uint8_t typeCode);
    // The node's record and its children's; 0 or -1 (a name or value that the format cannot hold,
    // nesting deeper than the format allows).
    virtual int WriteTree(storage::StorageOutput& out) const;
    // The rest of a record after its type byte. A failure before the child count leaves the node
    // unchanged; a child that fails is dropped and the children read before it stay; a child this
    // node refuses (AddChild) is dropped and the next one read. 0 or -1.
    virtual int ReadTree(storage::StorageInput& in);
    // Replaces the children by the file's content. -1 for an empty path, a file that cannot be read or
    // whose first byte is not TypeCode() (the node is then left without children); otherwise 0, also
    // when the file breaks off part-way (the children read completely before the break stay).
    virtual int LoadFromFile(const std::filesystem::path& path);
    // -1 for an empty path, a node without children or a failed write; the file is replaced in one
    // step, so a failed save leaves no new file and an old one unchanged.
    virtual int SaveToFile(const std::filesystem::path& path) const;
    // Drops children, value, name, user word and flags (the node stays where it is in its tree).
    virtual void Clear();

    // Copies the text up to its NUL. A null text changes nothing (0); -1 when the parent keeps unique
    // names and a child of the parent, this node included, already has the name.
    int SetName(const char* name);
    const char* GetName() const { return name_.c_str(); }

    // Copies the bytes; null bytes clear the value.
    void SetValue(const std::uint8_t* bytes, std::size_t length);
    void ClearValue() { value_.clear(); }
    const std::vector<std::uint8_t>& GetValue() const { return value_; }
    std::size_t GetValueLength() const { return value_.size(); }

    std::uint16_t GetUserWord() const { return userWord_; }
    void SetUserWord(std::uint16_t word) { userWord_ = word; }

    int GetMaxChildren() const { return maxChildren_; }
    void SetMaxChildren(int maxChildren) { maxChildren_ = maxChildren; }  // 0: no limit
    bool GetDescending() const { return descending_; }
    void SetDescending(bool descending) { descending_ = descending; }
    bool GetUniqueNames() const { return uniqueNames_; }
    void SetUniqueNames(bool unique) { uniqueNames_ = unique; }
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }

    // Takes the child on success (0). -1 when MaxChildren is reached or the names are unique and a
    // child of that name exists; the child then stays with the caller.
    int AddChild(std::unique_ptr<StorageNode>&& child, ChildPosition position = ChildPosition::Last);
    // The first child whose name compares equal under this node's rules; null when none.
    StorageNode* FindChild(const char* name) const;

    StorageNode* GetParent() const { return parent_; }
    StorageNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    StorageNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    StorageNode* GetPrev() const;
    StorageNode* GetNext() const;
    // The number of siblings before this node.
    int IndexAmongSiblings() const;

    static StorageNode* Navigate(NavigateCode code, StorageNode* start, int count = 0);

    // Takes a child out of this node (BeforeUnlink and AfterUnlink around it). With deleteNode the
    // child is deleted with its subtree and null returned; otherwise the caller gets it back whole.
    // Null, and no change, for a node that is not a child of this one.
    std::unique_ptr<StorageNode> Remove(StorageNode* node, bool deleteNode);
    // -1 for a null name, 1 when no child has the name, 0 once it was removed. A child removed without
    // deleteNode is handed to `taken` when given, else deleted.
    int RemoveChildByName(const char* name, bool deleteNode, std::unique_ptr<StorageNode>* taken = nullptr);
    // Deletes the whole subtree below the node, depth first.
    void DeleteChildren();

    // Without CaseSensitive: case-insensitive as stricmp; with it: bytewise unsigned.
    int CompareNames(const char* a, const char* b) const;

private:
    std::size_t IndexOf(const StorageNode* child) const;

    int maxChildren_ = 0;
    bool descending_ = false;
    bool uniqueNames_ = false;
    bool caseSensitive_ = false;
    StorageNode* parent_ = nullptr;
    std::vector<std::unique_ptr<StorageNode>> children_;
    std::string name_;
    std::vector<std::uint8_t> value_;
    std::uint16_t userWord_ = 0;
    bool destroying_ = false;
};

} // namespace monitor
