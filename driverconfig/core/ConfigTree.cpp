/*
 * Keeps settings as key nodes under the root, each with its value as the name of a child node.
 * Writing a number goes through its decimal text, and reading one back narrows the driver's long
 * long to int. Loading either fills the root from the file or leaves it empty, and saving is
 * handed to the driver.
 */
#include "driverconfig/core/ConfigTree.h"

#include "driver/common/DriverConfig.h"

#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace rostavel {

StorageNode* AddNamedChild(StorageNode& node, std::string_view name, Position position)
{
    if (position == Position::Last || node.ChildCount() == 0)
        return node.AddNamedChild(name);
    // The tree appends only: the new node goes in front by re-adding the others behind it.
    std::vector<std::unique_ptr<StorageNode>> others;
    // Taking from the front and appending in the same order below keeps the others' sequence, and
    // each child moves with its subtree.
    while (StorageNode* child = node.FirstChild())
        others.push_back(node.TakeChild(child));
    StorageNode* added = node.AddNamedChild(name);
    for (auto& child : others)
        node.AddChild(std::move(child));
    return added;
}

StorageNode* SetTextValue(StorageNode& node, std::string_view key, std::string_view value)
{
    StorageNode* keyNode = node.SetValue(key, value);
    return keyNode != nullptr ? keyNode->FirstChild() : nullptr;
}

StorageNode* SetIntValue(StorageNode& node, std::string_view key, long long value)
{
    return SetTextValue(node, key, std::to_string(value));
}

int GetIntValue(const StorageNode& node, std::string_view key, int* error)
{
    const long long value = node.GetIntValue(key, error);
    // A plain cast would change the number: "99999999999" gives 2147483647 here.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int LoadConfigTree(StorageNode& root, const std::filesystem::path& path, std::string* damage)
{
    if (damage != nullptr)
        damage->clear();
    std::string reason;
    if (root.LoadFromFile(path, &reason) == 0)
        return 0;
    // LoadSettings goes by the child count, not the result, so nothing may stay behind after a
    // failure.
    root.DeleteChildren();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A path whose status cannot be read, or that is not a regular file, still counts as damage.
    const bool nothingToLose = path.empty() || status.type() == std::filesystem::file_type::not_found ||
                               (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 &&
                                !ec);
    if (damage != nullptr && !nothingToLose)
        *damage = std::move(reason);
    return -1;
}

int SaveConfigTree(const StorageNode& root, const std::filesystem::path& path)
{
    return quandrix::SaveDriverConfig(root, path);
}

} // namespace rostavel
