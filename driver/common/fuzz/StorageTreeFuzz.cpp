// Loads arbitrary bytes as a tree file and as a driver configuration, then walks what was read.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The process number in the name keeps fuzzers that run side by side off one another's file;
    // the static path is built once and reused for later inputs.
    static const std::string path = "/tmp/zx_tree_fuzz_" + std::to_string(::getpid()) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, which both loads below read back by name.
    std::fclose(file);

    quandrix::StorageNode root;
    root.LoadFromFile(path);
    // The walk runs whatever the load returned, because a failed load can still leave whole
    // children in the tree.
    for (const quandrix::StorageNode* n = root.FirstChild(); n != nullptr; n = n->NextInPreOrder())
        (void)n->GetData();
    const quandrix::DriverConfig config = quandrix::DriverConfig::Load(path);
    (void)config.GetPortNr();
    (void)config.GetPassword();
    (void)config.GetUserName();
    std::remove(path.c_str());
    return 0;
}
