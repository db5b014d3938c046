/*
 * Turns the bus parameter tables into a fresh tree, one node per entry with its numbers stored as
 * decimal text through SetValue, and hands ownership to the caller.
 */
#include "driver/common/QvmParameterTree.h"

#include "driver/common/QvmLanguage.h"

#include <string>

namespace quandrix {

std::unique_ptr<StorageNode> BuildQvmParameterTree()
{
    auto root = std::make_unique<StorageNode>(prmtree::RootName);

    StorageNode* busPrm = root->AddNamedChild(prmtree::BusPrm);
    for (const BusPrmEntry& entry : InitialBusPrm) {
        StorageNode* node = busPrm->AddNamedChild(entry.name);
        node->SetValue(prmtree::Val, std::to_string(entry.value));
        node->SetValue(prmtree::Min, std::to_string(entry.min));
        node->SetValue(prmtree::Max, std::to_string(entry.max));
        // An empty stat adds no node.
        if (!entry.stat.empty())
            node->SetValue(prmtree::Stat, entry.stat);
    }

    StorageNode* defBusPrm = root->AddNamedChild(prmtree::DefBusPrm);
    for (const DefBusPrmRow& row : DefaultBusParameters) {
        StorageNode* rate = defBusPrm->AddNamedChild(std::to_string(row.baudRate));
        // Name and value are matched by index, so each row's values must follow the order of
        // DefBusPrmNames.
        for (std::size_t i = 0; i < DefBusPrmNames.size(); ++i)
            rate->SetValue(DefBusPrmNames[i], std::to_string(row.values[i]));
    }
    return root;
}

} // namespace quandrix
