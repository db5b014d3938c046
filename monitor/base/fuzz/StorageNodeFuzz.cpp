// Feeds arbitrary bytes to the tree reader as a file's content.
#include "monitor/base/StorageNode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    storage::StorageInput in({data, size});
    monitor::StorageNode root;
    if (storage::StorageReadTag(in) == root.TypeCode())
        root.ReadTree(in);
    storage::StorageOutput out;
    root.WriteTree(out);
    return 0;
}
