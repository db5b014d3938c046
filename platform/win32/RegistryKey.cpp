/*
 * Turns operations on registry keys into lookups and changes in the tree that RegistryStore loads
 * for one hive. An open key holds just a hive and a path, so each value access walks the path
 * again from the root, through readNode or updateNode. The static calls work on a hive and a path,
 * and the SubKey methods join the paths and hand over to them. Changes report through `changed`
 * whether the hive has to be written, and errors found in the tree leave that flag false.
 */
#include "platform/win32/RegistryKey.h"

#include "platform/win32/RegistryStore.h"
#include "platform/win32/Win32Error.h"

namespace win32 {

namespace {

// Longest key or value name the Win32 registry takes; longer names are refused the same way.
constexpr std::size_t kMaxNameLength = 255;

// Splits "A\B\\C" into its key names; empty names between separators are skipped.
bool splitPath(std::string_view path, std::vector<std::string>& names)
{
    names.clear();
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string_view name = path.substr(0, cut);
        if (name.size() > kMaxNameLength)
            return false;
        if (!name.empty())
            names.emplace_back(name);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    }
    return true;
}

// Walks one level down for each name and returns null at the first one missing. Without names the
// answer is the root itself.
const RegistryNode* find(const RegistryNode& root, const std::vector<std::string>& names)
{
    const RegistryNode* node = &root;
    for (const std::string& name : names) {
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

RegistryNode* find(RegistryNode& root, const std::vector<std::string>& names)
{
    // Casting const away is sound here because the root was passed in as non-const.
    return const_cast<RegistryNode*>(find(static_cast<const RegistryNode&>(root), names));
}

// Shared by deleteKey and deleteTree, which differ just in whether subkeys stop the removal. A
// path without names is refused, so the root of a hive cannot be removed.
std::uint32_t removeKey(Hive hive, std::string_view subKey, bool withSubKeys)
{
    std::vector<std::string> names;
    if (!splitPath(subKey, names) || names.empty())
        return ERROR_INVALID_PARAMETER;
    return RegistryStore::update(hive, [&](RegistryNode& root, bool& changed) -> std::uint32_t {
        const std::string leaf = names.back();
        // With the last name taken off, the rest leads to the parent, which has to do the
        // removing. For "A\B" that is A; for "A" no names are left and find returns the root.
        names.pop_back();
        RegistryNode* parent = find(root, names);
        const RegistryNode* node = parent ? parent->child(leaf) : nullptr;
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        if (!withSubKeys && !node->children.empty())
            return ERROR_ACCESS_DENIED;
        parent->removeChild(leaf);
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

std::uint32_t RegistryKey::open(Hive hive, std::string_view subKey, RegistryKey& key)
{
    std::vector<std::string> names;
    if (!splitPath(subKey, names))
        return ERROR_INVALID_PARAMETER;
    // Opening checks just that the key exists now. It may vanish later, which readNode and
    // updateNode then report.
    const std::uint32_t result = RegistryStore::read(hive, [&](const RegistryNode& root) {
        return find(root, names) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    // `key` is replaced on success only. The path is copied before the assignment, so `key` may be
    // the very object whose path was passed in.
    if (result == ERROR_SUCCESS)
        key = RegistryKey(hive, std::string(subKey));
    return result;
}

std::uint32_t RegistryKey::create(Hive hive, std::string_view subKey, RegistryKey& key, bool* created)
{
    std::vector<std::string> names;
    if (!splitPath(subKey, names))
        return ERROR_INVALID_PARAMETER;
    bool made = false;
    const std::uint32_t result = RegistryStore::update(hive, [&](RegistryNode& root, bool& changed) {
        RegistryNode* node = &root;
        for (const std::string& name : names) {
            RegistryNode* next = node->child(name);
            if (!next) {
                next = &node->addChild(name);
                // Below a missing key everything is missing too, so this ends up true exactly when
                // the last key of the path is new.
                made = true;
            }
            node = next;
        }
        // When the whole path was there already, the hive is not written again.
        changed = made;
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) {
        key = RegistryKey(hive, std::string(subKey));
        if (created)
            *created = made;
    }
    return result;
}

std::uint32_t RegistryKey::deleteKey(Hive hive, std::string_view subKey)
{
    return removeKey(hive, subKey, false);
}

std::uint32_t RegistryKey::deleteTree(Hive hive, std::string_view subKey)
{
    return removeKey(hive, subKey, true);
}

// Joins the paths without doubling the separator at the root: "A" and "B" give "A\B", while "" and
// "B" give "B". An empty subKey means this key itself, so deleteSubTree("") removes the key it is
// called on.
std::string RegistryKey::childPath(std::string_view subKey) const
{
    if (path_.empty())
        return std::string(subKey);
    if (subKey.empty())
        return path_;
    return path_ + "\\" + std::string(subKey);
}

// The node lives only as long as the store's read call, so `use` must copy what it wants to keep.
std::uint32_t RegistryKey::readNode(const std::function<std::uint32_t(const RegistryNode&)>& use) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> names;
    if (!splitPath(path_, names))
        return ERROR_INVALID_PARAMETER;
    return RegistryStore::read(hive_, [&](const RegistryNode& root) {
        const RegistryNode* node = find(root, names);
        return node ? use(*node) : ERROR_KEY_DELETED;
    });
}

// Never creates the key again when it is gone. `change` has to set `changed` for its work to be
// saved.
std::uint32_t RegistryKey::updateNode(const std::function<std::uint32_t(RegistryNode&, bool& changed)>& change) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> names;
    if (!splitPath(path_, names))
        return ERROR_INVALID_PARAMETER;
    return RegistryStore::update(hive_, [&](RegistryNode& root, bool& changed) {
        RegistryNode* node = find(root, names);
        return node ? change(*node, changed) : ERROR_KEY_DELETED;
    });
}

std::uint32_t RegistryKey::openSubKey(std::string_view subKey, RegistryKey& key) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    return open(hive_, childPath(subKey), key);
}

std::uint32_t RegistryKey::createSubKey(std::string_view subKey, RegistryKey& key, bool* created) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    return create(hive_, childPath(subKey), key, created);
}

std::uint32_t RegistryKey::deleteSubKey(std::string_view subKey) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    return deleteKey(hive_, childPath(subKey));
}

std::uint32_t RegistryKey::deleteSubTree(std::string_view subKey) const
{
    if (!open_)
        return ERROR_INVALID_HANDLE;
    return deleteTree(hive_, childPath(subKey));
}

std::uint32_t RegistryKey::setValue(std::string_view name, const RegistryValue& value) const
{
    // A closed key skips this check, so that updateNode answers ERROR_INVALID_HANDLE whatever the
    // name is.
    if (open_ && name.size() > kMaxNameLength)
        return ERROR_INVALID_PARAMETER;
    return updateNode([&](RegistryNode& node, bool& changed) {
        node.setValue(name, value);
        // Set without comparing, so storing an equal value writes the hive too.
        changed = true;
        return ERROR_SUCCESS;
    });
}

std::uint32_t RegistryKey::setString(std::string_view name, std::string_view text) const
{
    return setValue(name, RegistryValue::string(std::string(text)));
}

std::uint32_t RegistryKey::setDword(std::string_view name, std::uint32_t number) const
{
    return setValue(name, RegistryValue::number(number));
}

std::uint32_t RegistryKey::setBinary(std::string_view name, const std::vector<std::uint8_t>& bytes) const
{
    return setValue(name, RegistryValue::binary(bytes));
}

std::uint32_t RegistryKey::getValue(std::string_view name, RegistryValue& value) const
{
    return readNode([&](const RegistryNode& node) {
        const RegistryValue* found = node.value(name);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        value = *found;
        return ERROR_SUCCESS;
    });
}

// Values are not converted: a Dword read as a string gives ERROR_UNSUPPORTED_TYPE, and `text`
// keeps its old content on any error.
std::uint32_t RegistryKey::getString(std::string_view name, std::string& text) const
{
    RegistryValue value;
    const std::uint32_t result = getValue(name, value);
    if (result != ERROR_SUCCESS)
        return result;
    if (value.type != RegistryType::String)
        return ERROR_UNSUPPORTED_TYPE;
    text = std::move(value.text);
    return ERROR_SUCCESS;
}

std::uint32_t RegistryKey::getDword(std::string_view name, std::uint32_t& number) const
{
    RegistryValue value;
    const std::uint32_t result = getValue(name, value);
    if (result != ERROR_SUCCESS)
        return result;
    if (value.type != RegistryType::Dword)
        return ERROR_UNSUPPORTED_TYPE;
    number = value.dword;
    return ERROR_SUCCESS;
}

std::uint32_t RegistryKey::deleteValue(std::string_view name) const
{
    return updateNode([&](RegistryNode& node, bool& changed) {
        // A missing value returns before `changed` is set, so the hive is not written.
        if (!node.removeValue(name))
            return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

std::uint32_t RegistryKey::subKeyNames(std::vector<std::string>& result) const
{
    return readNode([&](const RegistryNode& node) {
        // Cleared once the node is found, so `result` is left alone when the key is closed or
        // gone.
        result.clear();
        for (const RegistryNode& child : node.children)
            result.push_back(child.name);
        return ERROR_SUCCESS;
    });
}

std::uint32_t RegistryKey::valueNames(std::vector<std::string>& result) const
{
    return readNode([&](const RegistryNode& node) {
        result.clear();
        for (const auto& entry : node.values)
            result.push_back(entry.first);
        return ERROR_SUCCESS;
    });
}

} // namespace win32
