#pragma once
// The parameter tree a command client starts with: the root "QVM parameters" with BusPrm (each entry
// with Val, Min, Max and, for three entries, Stat) and DefBusPrm (the defaults per baud rate). A
// parameter is a node with exactly one child, whose name is the value.
#include "driver/common/StorageNode.h"

#include <memory>

namespace quandrix {

std::unique_ptr<StorageNode> BuildQvmParameterTree();

} // namespace quandrix
