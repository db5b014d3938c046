// Arbitrary bytes as a configuration file shown in the form and stored back, and as a command line
// (arguments split at NUL bytes).
#include "driverconfig/core/CommandLine.h"
#include "driverconfig/core/ConnectionSettings.h"

#include "driver/common/StorageNode.h"
#include "driver/common/SyntaxParser.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    // The bound includes bytes.size(), so empty input still gives one empty argument, and so does
    // the end of input after a final NUL. The three bytes a, NUL, b give "a" and "b".
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    (void)rostavel::ConfigFilePath(arguments);

    // The process id keeps fuzzers running side by side from overwriting each other's file; the
    // name is built once per process.
    static const std::string path = "/tmp/zx_rostavel_fuzz_" + std::to_string(::getpid()) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    quandrix::StorageNode root;
    quandrix::SyntaxParser parser;
    // The values shown may fail the checks, such as an empty address; that result is accepted as
    // well.
    const rostavel::ConnectionSettings shown = rostavel::LoadSettings(root, path, parser);
    (void)rostavel::CheckAndStore(shown, root, parser);
    std::remove(path.c_str());
    return 0;
}
