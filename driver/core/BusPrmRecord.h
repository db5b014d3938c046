#pragma once
// The bus parameters of a command client's parameter tree as the head station takes them: the record
// of XWKIP_FDL_CMD_BUSPRM_SET, filled from the Val entries of BusPrm. The connect sequence sends it.
#include "driver/xwkip/BusParameterRecord.h"

#include <optional>
#include <string_view>

namespace quandrix {

class StorageNode;

// The value of the parameter node.first.second read as a decimal number; a missing parameter sets
// *failure to -1 and gives 0.
long long GetTreeInt(const StorageNode* node, std::string_view first, std::string_view second, int* failure);
// GetTreeInt limited to min..max when a maximum is given.
long long GetTreeIntClamped(const StorageNode* node, std::string_view first, std::string_view second,
                            int* failure, long long min, std::optional<long long> max);

// Fills `record` (when given) from BusPrm, each value limited to its field. 0, or -1 when the baud
// rate is not one the master supports or a value is missing or unreadable.
int GetBusPrmRecord(const StorageNode& tree, xwkip::BusParameterRecord* record);

} // namespace quandrix
