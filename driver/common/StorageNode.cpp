#include "driver/common/StorageNode.h"

#include "monitor/base/StorageRecord.h"

#include <algorithm>
#include <limits>

namespace quandrix {

namespace {

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The smallest record a child can have: kind, name (tag, length, NUL), data length, attribute,
// child count. A child count above the bytes left divided by this cannot be true.
constexpr std::size_t MinRecordSize = 1 + (1 + 2 + 1) + (1 + 4) + (1 + 2) + (1 + 4);

} // namespace

StorageNode::StorageNode() = default;

StorageNode::StorageNode(std::string_view name) : name_(name) {}

StorageNode::~StorageNode() = default;

std::unique_ptr<StorageNode> StorageNode::CreateChild(std::uint8_t kind) const
{
    if (kind == KindStorageNode)
        return std::make_unique<StorageNode>();
    return nullptr;
}

int StorageNode::SetName(std::string_view name)
{
    if (parent_ != nullptr && parent_->uniqueNames_) {
        for (const auto& sibling : parent_->children_)
            if (sibling.get() != this && CompareNames(parent_, sibling->name_, name) == 0)
                return -1;
    }
    name_.assign(name);
    return 0;
}

void StorageNode::SetData(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        data_.clear();
    else
        data_.assign(bytes, bytes + length);
}

int StorageNode::CompareNames(const StorageNode* node, std::string_view a, std::string_view b)
{
    const bool caseSensitive = node != nullptr && node->caseSensitive_;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(caseSensitive ? a[i] : Lower(a[i]));
        const auto y = static_cast<unsigned char>(caseSensitive ? b[i] : Lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

StorageNode* StorageNode::AddChild(std::unique_ptr<StorageNode> child)
{
    if (!child)
        return nullptr;
    if (!children_.empty()) {
        if (maxChildren_ > 0 && children_.size() >= static_cast<std::size_t>(maxChildren_))
            return nullptr;
        if (uniqueNames_ && FindChild(child->name_) != nullptr)
            return nullptr;
    }
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

StorageNode* StorageNode::AddNamedChild(std::string_view name)
{
    return AddChild(std::make_unique<StorageNode>(name));
}

StorageNode* StorageNode::SetValue(std::string_view key, std::string_view value)
{
    if (StorageNode* old = FindChild(key))
        RemoveChild(old);
    StorageNode* keyNode = AddNamedChild(key);
    if (keyNode != nullptr)
        keyNode->AddNamedChild(value);
    return keyNode;
}

StorageNode* StorageNode::FindChild(std::string_view name) const
{
    for (const auto& child : children_)
        if (CompareNames(this, child->name_, name) == 0)
            return child.get();
    return nullptr;
}

StorageNode* StorageNode::FindPath(std::initializer_list<std::string_view> names) const
{
    const StorageNode* node = this;
    for (std::string_view name : names) {
        node = node->FindChild(name);
        if (node == nullptr)
            return nullptr;
    }
    return const_cast<StorageNode*>(node);
}

StorageNode* StorageNode::FindOrCreatePath(std::initializer_list<std::string_view> names)
{
    StorageNode* node = this;
    for (std::string_view name : names) {
        StorageNode* next = node->FindChild(name);
        if (next == nullptr)
            next = node->AddNamedChild(name);
        if (next == nullptr)
            return nullptr;
        node = next;
    }
    return node;
}

int StorageNode::DeletePath(std::initializer_list<std::string_view> names)
{
    if (names.size() == 0)
        return -1;
    StorageNode* node = FindPath(names);
    if (node == nullptr || node->parent_ == nullptr)
        return -1;
    return node->parent_->RemoveChild(node);
}

StorageNode* StorageNode::ChildAt(std::size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

StorageNode* StorageNode::ChildAtPath(std::initializer_list<int> positions) const
{
    const StorageNode* node = this;
    for (int position : positions) {
        if (position < 0)
            break;
        node = node->ChildAt(static_cast<std::size_t>(position));
        if (node == nullptr)
            return nullptr;
    }
    return const_cast<StorageNode*>(node);
}

std::size_t StorageNode::IndexOf(const StorageNode* child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return i;
    return children_.size();
}

int StorageNode::RemoveChild(StorageNode* child)
{
    return TakeChild(child) ? 0 : -1;
}

std::unique_ptr<StorageNode> StorageNode::TakeChild(StorageNode* child)
{
    const std::size_t index = IndexOf(child);
    if (index == children_.size())
        return nullptr;
    std::unique_ptr<StorageNode> taken = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    taken->parent_ = nullptr;
    return taken;
}

void StorageNode::DeleteChildren()
{
    children_.clear();
}

StorageNode* StorageNode::Root()
{
    StorageNode* node = this;
    while (node->parent_ != nullptr)
        node = node->parent_;
    return node;
}

StorageNode* StorageNode::FirstSibling()
{
    return parent_ != nullptr ? parent_->FirstChild() : this;
}

StorageNode* StorageNode::LastSibling()
{
    return parent_ != nullptr ? parent_->LastChild() : this;
}

StorageNode* StorageNode::PrevSibling() const
{
    if (parent_ == nullptr)
        return nullptr;
    const std::size_t index = parent_->IndexOf(this);
    return index > 0 ? parent_->children_[index - 1].get() : nullptr;
}

StorageNode* StorageNode::NextSibling() const
{
    if (parent_ == nullptr)
        return nullptr;
    return parent_->ChildAt(parent_->IndexOf(this) + 1);
}

StorageNode* StorageNode::NextInPreOrder() const
{
    if (StorageNode* child = FirstChild())
        return child;
    for (const StorageNode* node = this; node != nullptr; node = node->parent_) {
        if (StorageNode* next = node->NextSibling())
            return next;
    }
    return nullptr;
}

int StorageNode::Depth() const
{
    int depth = 0;
    for (const StorageNode* node = parent_; node != nullptr; node = node->parent_)
        ++depth;
    return depth;
}

long long StorageNode::GetIntValue(std::string_view key, int* failure) const
{
    const StorageNode* keyNode = FindChild(key);
    const StorageNode* value = keyNode != nullptr ? keyNode->FirstChild() : nullptr;
    if (value == nullptr) {
        if (failure != nullptr)
            *failure = -1;
        return 0;
    }
    const std::string& text = value->name_;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 1ULL + static_cast<unsigned long long>(
                                                          std::numeric_limits<long long>::max())
                                              : static_cast<unsigned long long>(
                                                    std::numeric_limits<long long>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

std::optional<std::string> StorageNode::GetTextValue(std::initializer_list<std::string_view> path) const
{
    const StorageNode* node = FindPath(path);
    if (node == nullptr || node->FirstChild() == nullptr)
        return std::nullopt;
    return node->FirstChild()->name_;
}

// --- Files

int StorageNode::WriteNode(storage::StorageOutput& out) const
{
    storage::RecordDepth depth(out);
    if (!depth.Allowed() || data_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    if (storage::StorageWriteTag(out, Kind()) != 0 || storage::StorageWriteString(out, name_) != 0 ||
        storage::StorageWriteInt32(out, static_cast<std::int32_t>(data_.size())) != 0 ||
        storage::StorageWriteInt16(out, attribute_) != 0)
        return -1;
    if (!data_.empty() && storage::StorageWriteBlob(out, data_) != 0)
        return -1;
    if (storage::StorageWriteInt32(out, static_cast<std::int32_t>(children_.size())) != 0)
        return -1;
    for (const auto& child : children_)
        if (child->WriteNode(out) != 0)
            return -1;
    return 0;
}

int StorageNode::ReadNode(storage::StorageInput& in)
{
    storage::RecordDepth depth(in);
    if (!depth.Allowed())
        return -1;
    const std::optional<std::string> name = storage::StorageReadString(in);
    std::int32_t dataLength = 0, childCount = 0;
    std::uint16_t attribute = 0;
    if (!name || storage::StorageReadInt32(in, dataLength) != 0 || dataLength < 0 ||
        storage::StorageReadInt16(in, attribute) != 0)
        return -1;
    std::vector<std::uint8_t> data;
    if (dataLength > 0) {
        std::optional<std::vector<std::uint8_t>> blob = storage::StorageReadBlob(in);
        if (!blob || blob->size() != static_cast<std::size_t>(dataLength))
            return -1;
        data = std::move(*blob);
    }
    if (storage::StorageReadInt32(in, childCount) != 0 || childCount < 0 ||
        static_cast<std::size_t>(childCount) > in.Remaining() / MinRecordSize)
        return -1;

    name_ = *name;
    data_ = std::move(data);
    attribute_ = attribute;
    for (std::int32_t i = 0; i < childCount; ++i) {
        std::unique_ptr<StorageNode> child = CreateChild(storage::StorageReadTag(in));
        if (!child || child->ReadNode(in) != 0)
            return -1;
        // Children are kept as the file has them, whatever limits this node sets for new ones.
        child->parent_ = this;
        children_.push_back(std::move(child));
    }
    return 0;
}

int StorageNode::SaveToFile(const std::filesystem::path& path) const
{
    if (path.empty() || children_.empty())
        return -1;
    storage::StorageOutput out;
    if (WriteNode(out) != 0)
        return -1;
    return storage::WriteStorageFile(path, out.Bytes()) ? 0 : -1;
}

int StorageNode::LoadFromFile(const std::filesystem::path& path)
{
    if (path.empty())
        return -1;
    const std::optional<std::vector<std::uint8_t>> bytes = storage::ReadStorageFile(path);
    if (!bytes)
        return -1;
    DeleteChildren();
    storage::StorageInput in(*bytes);
    if (bytes->empty() || storage::StorageReadTag(in) != Kind()) {
        DeleteChildren();
        return -1;
    }
    return ReadNode(in);
}

void StorageNode::WriteTextDumpLines(std::string& out) const
{
    for (const StorageNode* node = this; node != nullptr; node = node->NextSibling()) {
        out.append(static_cast<std::size_t>(3 * node->Depth()), ' ');
        out += node->name_;
        out += '\n';
        if (const StorageNode* child = node->FirstChild())
            child->WriteTextDumpLines(out);
    }
}

int StorageNode::WriteTextDump(const std::filesystem::path& path) const
{
    std::string text;
    WriteTextDumpLines(text);
    return storage::WriteStorageFile(path, std::vector<std::uint8_t>(text.begin(), text.end())) ? 0 : -1;
}

} // namespace quandrix
