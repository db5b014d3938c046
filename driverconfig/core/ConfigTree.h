#pragma once
// The configuration tool's value layer over the driver's tagged tree: each setting is a key node, a
// child of the root, whose single child carries the value in its name. The tree itself (FindPath,
// DeletePath, GetTextValue, the file form) is the driver's StorageNode; these helpers add what the
// tool needs beyond it.
#include "driver/common/StorageNode.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace rostavel {

using quandrix::StorageNode;

enum class Position { First, Last };

// Creates a node named `name` and adds it as the first or the last child of `node`; the new node.
StorageNode* AddNamedChild(StorageNode& node, std::string_view name, Position position);

// Replaces the child `key` (with its subtree) by a new last child `key` holding one value node named
// by `value`; the value node (null when the tree refused the key).
StorageNode* SetTextValue(StorageNode& node, std::string_view key, std::string_view value);
// SetTextValue with the decimal text of the number.
StorageNode* SetIntValue(StorageNode& node, std::string_view key, long long value);

// The value of `key` read as a decimal number (leading white space skipped, an optional sign, reading
// stops at the first other character, so "0x9000" reads 0), held to the range of int as the driver
// holds it. A missing key or value node sets *error to -1 and gives 0; a present one leaves *error.
int GetIntValue(const StorageNode& node, std::string_view key, int* error = nullptr);

// Replaces the tree's children by the file's; a file that does not load (missing, foreign, damaged)
// leaves the tree without children. 0, or -1 with the tree emptied. On -1, `damage` (when given)
// receives what is wrong with a file that exists and holds bytes but cannot be read whole; it stays
// empty when there is nothing to lose (no path, no file, an empty file).
int LoadConfigTree(StorageNode& root, const std::filesystem::path& path, std::string* damage = nullptr);

// Writes the tree to `path` with mode 0600, replacing the file only once the new one is complete;
// 0, or -1 for an empty path, an empty tree or a failed write.
int SaveConfigTree(const StorageNode& root, const std::filesystem::path& path);

} // namespace rostavel
