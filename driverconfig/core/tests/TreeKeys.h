#pragma once
// The names of a tree's top-level nodes in order: the keys of a configuration tree.
#include "driver/common/StorageNode.h"

#include <string>
#include <vector>

namespace rostavel {

inline std::vector<std::string> Keys(const quandrix::StorageNode& root)
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        keys.push_back(root.ChildAt(i)->GetName());
    return keys;
}

} // namespace rostavel
