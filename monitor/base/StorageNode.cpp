/*
 * Keeps an ordered tree of named nodes and moves it between memory and a file. Parents own their
 * children through unique_ptr while children hold a plain back pointer, so AddChild and Remove
 * must keep the two in step. A node's name is compared under its parent's rules, which AddChild,
 * SetName and Compare consult. Saving builds the whole file in memory through the recursive
 * WriteTree before touching the disk; loading reads the whole file first, then ReadTree rebuilds
 * each record, creating a child from its type byte and attaching it once it is complete.
 */
#include "monitor/base/StorageNode.h"

#include <cstring>
#include <limits>

namespace monitor {

using namespace storage;

StorageNode::StorageNode() = default;

StorageNode::StorageNode(const char* name)
{
    SetName(name);
}

StorageNode::~StorageNode()
{
    // While the base destructor runs, virtual calls reach StorageNode's own empty hooks, not a
    // subclass's; a subclass that needs its hooks for the remaining children has to call
    // DeleteChildren in its own destructor. The flag makes Remove delete whatever it takes out
    // from here on.
    destroying_ = true;
    DeleteChildren();
}

const char* StorageNode::TypeName() const
{
    return "StorageNode";
}

std::uint8_t StorageNode::TypeCode() const
{
    return kTypeStorageNode;
}

void StorageNode::BeforeUnlink(StorageNode&) {}
void StorageNode::AfterUnlink(StorageNode&) {}

int StorageNode::Compare(const StorageNode& other) const
{
    // A root has no parent to ask and uses its own rules. With case ignored, "a" against "B" gives
    // 97 - 98 = -1, and 1 when the rules are descending.
    const StorageNode& rules = parent_ ? *parent_ : *this;
    const int result = rules.CompareNames(GetName(), other.GetName());
    return rules.descending_ ? -result : result;
}

std::unique_ptr<StorageNode> StorageNode::CreateChild(std::uint8_t typeCode)
{
    if (typeCode != kTypeStorageNode)
        return nullptr;
    return std::make_unique<StorageNode>();
}

int StorageNode::WriteTree(StorageOutput& out) const
{
    // The guard lowers the depth again on every return, a refused level included, so siblings all
    // start from the same depth. The root counts as level 1.
    RecordDepth depth(out);
    if (!depth.Allowed())
        return -1;
    if (value_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    if (StorageWriteTag(out, TypeCode()) != 0 || StorageWriteString(out, name_) != 0 ||
        StorageWriteInt32(out, static_cast<std::int32_t>(value_.size())) != 0 ||
        StorageWriteInt16(out, userWord_) != 0)
        return -1;
    if (!value_.empty() && StorageWriteBlob(out, value_) != 0)
        return -1;
    if (StorageWriteInt32(out, GetChildCount()) != 0)
        return -1;
    for (const auto& child : children_)
        if (child->WriteTree(out) != 0)
            return -1;
    return 0;
}

int StorageNode::ReadTree(StorageInput& in)
{
    RecordDepth depth(in);
    if (!depth.Allowed())
        return -1;
    const auto name = StorageReadString(in);
    std::int32_t valueLength = 0;
    std::uint16_t userWord = 0;
    if (!name || StorageReadInt32(in, valueLength) != 0 || valueLength < 0 || StorageReadInt16(in, userWord) != 0)
        return -1;
    std::vector<std::uint8_t> value;
    // The length is stored twice, in its own field and in the blob, and the two must agree. A zero
    // length means that no blob follows, so none may be read.
    if (valueLength != 0) {
        auto blob = StorageReadBlob(in);
        if (!blob || blob->size() != static_cast<std::size_t>(valueLength))
            return -1;
        value = std::move(*blob);
    }
    std::int32_t childCount = 0;
    if (StorageReadInt32(in, childCount) != 0 || childCount < 0)
        return -1;

    // Assigned only now that the record's own fields have all been read, which is what leaves the
    // node unchanged on an earlier failure.
    SetName(name->c_str());
    value_ = std::move(value);
    userWord_ = userWord;
    // No room is set aside by the announced count: every child consumes bytes or fails, so a count
    // larger than the file ends at its first missing child.
    for (std::int32_t i = 0; i < childCount; ++i) {
        // At the end of the bytes the tag reads as 255, which StorageNode's CreateChild answers
        // with null, ending the load. The child is read before it is attached because its name,
        // needed for the unique-name check, is known only then.
        auto child = CreateChild(StorageReadTag(in));
        if (!child || child->ReadTree(in) != 0)
            return -1;
        // A child this node refuses (its limit reached, or its name taken under unique names) was
        // read whole, so the file stays in step: it is dropped and the next child is read.
        AddChild(std::move(child));
    }
    return 0;
}

int StorageNode::LoadFromFile(const std::filesystem::path& path)
{
    if (path.empty())
        return -1;
    const auto bytes = ReadStorageFile(path);
    if (!bytes)
        return -1;
    // The old children go only after the file was read, so an unreadable path leaves them in
    // place; a wrong type byte does not.
    DeleteChildren();
    StorageInput in(*bytes);
    if (StorageReadTag(in) != TypeCode()) {
        DeleteChildren();
        return -1;
    }
    ReadTree(in);
    return 0;
}

int StorageNode::SaveToFile(const std::filesystem::path& path) const
{
    if (path.empty() || children_.empty())
        return -1;
    // Written to memory first, so a name or nesting that the format refuses is found before the
    // file is touched.
    StorageOutput out;
    if (WriteTree(out) != 0)
        return -1;
    return WriteStorageFile(path, out.Bytes()) ? 0 : -1;
}

void StorageNode::Clear()
{
    // Children go first, so the unlink hooks still see this node's name and value.
    DeleteChildren();
    maxChildren_ = 0;
    descending_ = uniqueNames_ = caseSensitive_ = false;
    name_.clear();
    value_.clear();
    userWord_ = 0;
}

int StorageNode::SetName(const char* name)
{
    if (!name)
        return 0;
    // A node without a parent, such as a child still being read, is not checked here; AddChild
    // does that when it is attached.
    if (parent_ && parent_->uniqueNames_)
        for (const auto& sibling : parent_->children_)
            if (parent_->CompareNames(sibling->GetName(), name) == 0)
                return -1;
    name_ = name;
    return 0;
}

void StorageNode::SetValue(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes) {
        value_.clear();
        return;
    }
    value_.assign(bytes, bytes + length);
}

int StorageNode::AddChild(std::unique_ptr<StorageNode>&& child, ChildPosition position)
{
    if (!child)
        return -1;
    if (maxChildren_ > 0 && GetChildCount() >= maxChildren_)
        return -1;
    if (uniqueNames_ && FindChild(child->GetName()))
        return -1;
    // Set before the move, which empties child. The refusals above return before any move, so the
    // caller's pointer still owns the node.
    child->parent_ = this;
    if (position == ChildPosition::First)
        children_.insert(children_.begin(), std::move(child));
    else
        children_.push_back(std::move(child));
    return 0;
}

StorageNode* StorageNode::FindChild(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& child : children_)
        if (CompareNames(child->GetName(), name) == 0)
            return child.get();
    return nullptr;
}

std::size_t StorageNode::IndexOf(const StorageNode* child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return i;
    // Remove takes the child count to mean not found.
    return children_.size();
}

int StorageNode::IndexAmongSiblings() const
{
    return parent_ ? static_cast<int>(parent_->IndexOf(this)) : 0;
}

StorageNode* StorageNode::GetPrev() const
{
    if (!parent_)
        return nullptr;
    const std::size_t i = parent_->IndexOf(this);
    return i > 0 ? parent_->children_[i - 1].get() : nullptr;
}

StorageNode* StorageNode::GetNext() const
{
    if (!parent_)
        return nullptr;
    const std::size_t i = parent_->IndexOf(this);
    return i + 1 < parent_->children_.size() ? parent_->children_[i + 1].get() : nullptr;
}

StorageNode* StorageNode::Navigate(NavigateCode code, StorageNode* start, int count)
{
    if (!start)
        return nullptr;
    StorageNode* parent = start->parent_;
    switch (code) {
    case NavigateTopLeft: {
        StorageNode* node = start;
        while (node->parent_)
            node = node->parent_;
        return node;
    }
    case NavigateFirstSibling:
        return parent ? parent->GetFirstChild() : start;
    case NavigateLastSibling:
        return parent ? parent->GetLastChild() : start;
    case NavigatePrevSibling:
        return start->GetPrev();
    case NavigateNextSibling:
        return start->GetNext();
    case NavigateNextDepthFirst: {
        if (StorageNode* child = start->GetFirstChild())
            return child;
        // Climbs until some ancestor has a next sibling. In a root with children A (holding A1)
        // and B, A1 has neither child nor sibling, so the walk goes up to A and returns B; from B
        // it reaches the root, which has no sibling, and ends with null.
        for (StorageNode* node = start; node; node = node->parent_)
            if (StorageNode* next = node->GetNext())
                return next;
        return nullptr;
    }
    case NavigateSiblingAt: {
        if (!parent)
            return count == 0 ? start : nullptr;
        if (count < 0 || count >= parent->GetChildCount())
            return nullptr;
        return parent->children_[static_cast<std::size_t>(count)].get();
    }
    case NavigateFirstChild:
        return start->GetFirstChild();
    case NavigateParent:
        return parent;
    }
    return nullptr;
}

std::unique_ptr<StorageNode> StorageNode::Remove(StorageNode* node, bool deleteNode)
{
    // The index is found before BeforeUnlink runs, so that hook must not add or remove children of
    // this node. Holding the child in removed keeps node valid for AfterUnlink, when it is already
    // detached.
    const std::size_t i = IndexOf(node);
    if (!node || i == children_.size())
        return nullptr;
    BeforeUnlink(*node);
    std::unique_ptr<StorageNode> removed = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    removed->parent_ = nullptr;
    AfterUnlink(*node);
    if (deleteNode || destroying_) {
        // Emptied while the child is still a complete object, so its own class's hooks run for the
        // grandchildren; the base destructor would reach only the empty ones.
        removed->DeleteChildren();
        return nullptr;
    }
    return removed;
}

int StorageNode::RemoveChildByName(const char* name, bool deleteNode, std::unique_ptr<StorageNode>* taken)
{
    if (!name)
        return -1;
    StorageNode* child = FindChild(name);
    if (!child)
        return 1;
    // Null after a deletion, so taken is then cleared; a name that is not found leaves it
    // untouched.
    auto removed = Remove(child, deleteNode);
    if (taken)
        *taken = std::move(removed);
    return 0;
}

void StorageNode::DeleteChildren()
{
    // Taking the last child each time leaves erase nothing to shift.
    while (!children_.empty())
        Remove(children_.back().get(), true);
}

int StorageNode::CompareNames(const char* a, const char* b) const
{
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    if (caseSensitive_)
        return std::strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y));
    for (;; ++x, ++y) {
        // Only ASCII letters are folded, to lower case, so '_' (95) sorts before 'A' (folded to
        // 97), while the case-sensitive branch puts it after 'A' (65). Bytes are unsigned, so
        // those above 127 sort after ASCII.
        const int cx = (*x >= 'A' && *x <= 'Z') ? *x + 32 : *x;
        const int cy = (*y >= 'A' && *y <= 'Z') ? *y + 32 : *y;
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

} // namespace monitor
