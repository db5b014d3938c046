/*
 * Keeps a tree of named nodes in memory and moves it to and from files as nested binary records.
 * Owning pointers run from parent to child and a raw pointer runs back up, so code that adds or
 * takes a child must keep both in step. Lookups by name or path share one comparison, and a value
 * is simply the first child of the node found. Saving builds the whole record in memory before the
 * file is touched; loading reads the whole file, checks the kind byte, then recurses record by
 * record, and the deepest failing record supplies the error text.
 */
#include "driver/common/StorageNode.h"

#include "monitor/base/StorageRecord.h"
#include "platform/vcl/AtomicFile.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace quandrix {

namespace {

// Folds only the ASCII letters, independent of locale: 'C' becomes 'c', while the bytes of a UTF-8
// letter outside ASCII stay as they are.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The smallest record a child can have: kind, name (tag, length, NUL), data length, attribute,
// child count. A child count above the bytes left divided by this cannot be true.
constexpr std::size_t MinRecordSize = 1 + (1 + 2 + 1) + (1 + 4) + (1 + 2) + (1 + 4);

// Keeps the first reason given (the innermost record's, as the reading unwinds); -1.
int Damaged(std::string* reason, std::string text)
{
    if (reason != nullptr && reason->empty())
        *reason = std::move(text);
    return -1;
}

// A save refused before anything was written; -1.
int Refused(std::string* error, std::string_view why)
{
    if (error != nullptr)
        *error = why;
    return -1;
}

std::string EndsAt(const storage::StorageInput& in)
{
    return "the file ends at byte " + std::to_string(in.Position() + in.Remaining()) +
           ", in the middle of a record";
}

// Why the field that `at` stood before could not be read: the file ends inside it, or the field is
// not what the format has there. A text or blob field's size includes the length it announces.
std::string FieldDamage(storage::StorageInput at, std::uint8_t tag, std::string_view field)
{
    // `at` is a copy taken before the failed read, so the field can be read again here without
    // moving the caller's stream.
    const std::size_t offset = at.Position();
    std::uint8_t got = 0;
    bool complete = at.ReadU8(got);
    if (complete && got == tag) {
        std::size_t need = tag == storage::kTagInt16 ? 2 : 4;
        bool lengthValid = true;
        if (tag == storage::kTagString) {
            std::uint16_t length = 0;
            // When the length itself is cut off, need becomes the size of the length, which is
            // more than what is left, so the field counts as incomplete.
            need = at.ReadU16le(length) ? length : 2;
            lengthValid = length <= storage::kMaxStringField;
        } else if (tag == storage::kTagBlob) {
            std::uint32_t length = 0;
            need = at.ReadU32le(length) ? length : 4;
            lengthValid = length <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
        }
        // A length beyond the limit is reported as invalid even if the file also ends early, since
        // such a number says nothing about how many bytes should follow.
        complete = !lengthValid || at.Remaining() >= need;
    }
    if (!complete)
        return EndsAt(at);
    return "the " + std::string(field) + " at byte " + std::to_string(offset) + " is not valid";
}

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
    // The comparison follows the parent's case rule, not this node's. Leaving this node out lets a
    // name change in case only, such as "val" to "Val".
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
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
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
        // A limit of 0 or less means no limit.
        if (maxChildren_ > 0 && children_.size() >= static_cast<std::size_t>(maxChildren_))
            return nullptr;
        if (uniqueNames_ && FindChild(child->name_) != nullptr)
            return nullptr;
    }
    // The back pointer is set before the move empties `child`. The vector stores owning pointers,
    // so node addresses already handed out stay valid when it grows.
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
    // Removing the old key first frees its place under a child limit and its name under the
    // unique-names rule. If several children share the name, only the first goes.
    if (StorageNode* old = FindChild(key))
        RemoveChild(old);
    StorageNode* keyNode = AddNamedChild(key);
    // A fresh node's first child passes AddChild unchecked, so the value is stored whenever the
    // key was.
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
        // Only the first missing name can be refused, by the child limit of the node it would
        // join. The names after it go into fresh nodes, whose first child is not checked, so a
        // refusal leaves no half-made path behind.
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
    // FindPath answers an empty path with this node itself, which would then be deleted through
    // its parent.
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
        // {1, -1, 0} stops at the second child and returns it; the 0 is not looked at.
        if (position < 0)
            break;
        node = node->ChildAt(static_cast<std::size_t>(position));
        if (node == nullptr)
            return nullptr;
    }
    return const_cast<StorageNode*>(node);
}

// Matches by address, not by name. The child count stands for "not found", which TakeChild tests
// for.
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
    // Ownership leaves the slot before erase destroys it, and later children move up one place in
    // order. Clearing parent_ then makes the taken node a root for Root, Depth and the sibling
    // calls.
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
    // Climbs until a node on the way up has a next sibling. With children A (holding a1) and B, a1
    // leads through A to B; from B the climb passes the root and ends. A walk started inside a
    // subtree therefore runs on beyond it.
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
    // *failure is written only here: success leaves it as it was, and text without digits gives 0
    // without a failure.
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
    // The negative range reaches one further: 9223372036854775808 against 9223372036854775807.
    const unsigned long long limit = negative ? 1ULL + static_cast<unsigned long long>(
                                                          std::numeric_limits<long long>::max())
                                              : static_cast<unsigned long long>(
                                                    std::numeric_limits<long long>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so the sum cannot wrap. With limit 9223372036854775807 and
        // digit 8 the bound is 922337203685477579; a magnitude of 922337203685477580 exceeds it,
        // and the result is held at the limit.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // Negating a magnitude of 2^63 as a long long would overflow, so the lowest value is returned
    // directly.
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
    // Each nested call makes its own guard on the same stream, and a level that is not allowed
    // fails the whole write. Larger data is refused because its length is stored as an int32.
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

int StorageNode::ReadNode(storage::StorageInput& in, std::string* reason)
{
    storage::RecordDepth depth(in);
    if (!depth.Allowed())
        return Damaged(reason, "the tree is nested more than " + std::to_string(storage::kMaxTreeDepth) +
                                   " levels deep");
    const std::size_t record = in.Position() - 1; // its kind byte was read by the caller
    // Each field's start is copied before it is read, so FieldDamage can look at it again. The
    // fields must be read in the order WriteNode writes them.
    const storage::StorageInput atName = in;
    const std::optional<std::string> name = storage::StorageReadString(in);
    if (!name)
        return Damaged(reason, FieldDamage(atName, storage::kTagString, "name"));
    std::int32_t dataLength = 0, childCount = 0;
    std::uint16_t attribute = 0;
    const storage::StorageInput atLength = in;
    if (storage::StorageReadInt32(in, dataLength) != 0 || dataLength < 0)
        return Damaged(reason, FieldDamage(atLength, storage::kTagInt32, "value length"));
    const storage::StorageInput atAttribute = in;
    if (storage::StorageReadInt16(in, attribute) != 0)
        return Damaged(reason, FieldDamage(atAttribute, storage::kTagInt16, "attribute"));
    std::vector<std::uint8_t> data;
    if (dataLength > 0) {
        const storage::StorageInput atValue = in;
        std::optional<std::vector<std::uint8_t>> blob = storage::StorageReadBlob(in);
        // The length is stored both in the record and in the blob, and the two must agree.
        if (!blob || blob->size() != static_cast<std::size_t>(dataLength))
            return Damaged(reason, FieldDamage(atValue, storage::kTagBlob, "value"));
        data = std::move(*blob);
    }
    const storage::StorageInput atCount = in;
    if (storage::StorageReadInt32(in, childCount) != 0 || childCount < 0)
        return Damaged(reason, FieldDamage(atCount, storage::kTagInt32, "child count"));
    // With 40 bytes left at most two 18-byte records fit, so a count of 3 is refused here, before
    // this node is changed.
    if (static_cast<std::size_t>(childCount) > in.Remaining() / MinRecordSize) {
        // Not even one child fits: the file was cut short; else the count is more than it can hold.
        if (in.Remaining() < MinRecordSize)
            return Damaged(reason, EndsAt(in));
        return Damaged(reason, "the record at byte " + std::to_string(record) + " announces " +
                                   std::to_string(childCount) + " children, more than the file holds");
    }

    // From here on the node changes. Children are appended, so a node that should hold only the
    // file's children must be emptied first, as LoadFromFile does.
    name_ = *name;
    data_ = std::move(data);
    attribute_ = attribute;
    for (std::int32_t i = 0; i < childCount; ++i) {
        if (in.Remaining() == 0)
            return Damaged(reason, EndsAt(in));
        const std::size_t at = in.Position();
        const std::uint8_t kind = storage::StorageReadTag(in);
        std::unique_ptr<StorageNode> child = CreateChild(kind);
        if (!child)
            return Damaged(reason, "the record at byte " + std::to_string(at) + " is of an unknown kind (" +
                                       std::to_string(kind) + ")");
        // A failing child is not attached and is dropped with whatever it had read; the siblings
        // before it stay.
        if (child->ReadNode(in, reason) != 0)
            return -1;
        // Children are kept as the file has them, whatever limits this node sets for new ones.
        child->parent_ = this;
        children_.push_back(std::move(child));
    }
    return 0;
}

int StorageNode::SaveToFile(const std::filesystem::path& path, std::string* error) const
{
    if (path.empty())
        return Refused(error, "no file is named");
    if (children_.empty())
        return Refused(error, "the tree is empty");
    storage::StorageOutput out;
    if (WriteNode(out) != 0)
        return Refused(error, "the tree holds a name or data block too long for the file, or is nested too deeply");
    const std::vector<std::uint8_t>& bytes = out.Bytes();
    return vcl::WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error) ? 0 : -1;
}

int StorageNode::LoadFromFile(const std::filesystem::path& path, std::string* reason)
{
    // Damaged writes only into an empty string, so text left from an earlier call would hide the
    // new reason.
    if (reason != nullptr)
        reason->clear();
    if (path.empty())
        return Damaged(reason, "no file is named");
    const std::optional<std::vector<std::uint8_t>> bytes = storage::ReadStorageFile(path);
    if (!bytes) {
        std::error_code ec;
        // A failed query sets ec and is not taken as absence; it falls through to the general
        // message.
        if (!std::filesystem::exists(path, ec) && !ec)
            return Damaged(reason, "the file does not exist");
        if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > storage::kMaxFileSize)
            return Damaged(reason, "the file is larger than " + std::to_string(storage::kMaxFileSize) + " bytes");
        return Damaged(reason, "the file cannot be opened or read");
    }
    // Done only after the file has been read, so an unreadable one leaves the present children in
    // place, while an empty or foreign one leaves none.
    DeleteChildren();
    storage::StorageInput in(*bytes);
    if (bytes->empty())
        return Damaged(reason, "the file is empty");
    const std::uint8_t first = storage::StorageReadTag(in);
    if (first != Kind()) {
        DeleteChildren();
        return Damaged(reason, "the file does not begin with a tree record (its first byte is " +
                                   std::to_string(first) + ", not " + std::to_string(Kind()) + ")");
    }
    // The root record also replaces this node's own name, data and attribute; the child limit and
    // the two name flags are not in the file and stay.
    return ReadNode(in, reason);
}

void StorageNode::WriteTextDumpLines(std::string& out) const
{
    for (const StorageNode* node = this; node != nullptr; node = node->NextSibling()) {
        // Depth counts from the tree's root, so a dump started at a node two levels down begins
        // with 6 blanks.
        out.append(static_cast<std::size_t>(3 * node->Depth()), ' ');
        out += node->name_;
        out += '\n';
        if (const StorageNode* child = node->FirstChild())
            child->WriteTextDumpLines(out);
    }
}

int StorageNode::WriteTextDump(const std::filesystem::path& path, std::string* error) const
{
    std::string text;
    WriteTextDumpLines(text);
    return vcl::WriteFileAtomically(path, text, error) ? 0 : -1;
}

} // namespace quandrix
