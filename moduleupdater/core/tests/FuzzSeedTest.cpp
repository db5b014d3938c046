// Writes the seed corpora of the fuzz targets when ZANDROLIX_FUZZ_SEED_DIR names a folder:
//   ZANDROLIX_FUZZ_SEED_DIR=moduleupdater/core/fuzz/corpus moduleupdater_core_test --gtest_filter=FuzzSeeds.*
// Without it the test only checks that the seeds are what the fuzz targets expect.
#include "moduleupdater/core/DivuzezaFrame.h"
#include "moduleupdater/core/ModulePackage.h"
#include "moduleupdater/core/tests/PackageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace moduleupdater {
namespace {

// Does nothing unless the environment variable is set, so a normal test run leaves the source tree
// alone. A seed of the same name is overwritten.
void Write(const char* folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const char* root = std::getenv("ZANDROLIX_FUZZ_SEED_DIR");
    if (root == nullptr)
        return;
    const auto dir = std::filesystem::path(root) / folder;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FuzzSeeds, ReplyFrames)
{
    // Byte 0: expected payload length / 8; byte 1: expected command; then the received bytes.
    auto seed = [](std::uint8_t lengthEighths, std::uint8_t command, std::vector<std::uint8_t> payload) {
        // The command goes in twice, once for the fuzz target to expect and once inside the frame,
        // so the seed passes the command check.
        std::vector<std::uint8_t> bytes {lengthEighths, command};
        const auto frame = BuildFrame(command, 7, payload);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        return bytes;
    };
    std::vector<std::uint8_t> info(160, 0);
    info[1] = 16;
    info[29] = 'V';
    info[93] = 'P';
    const auto moduleInfo = seed(20, 32, info);
    // Skips the two leading bytes just as the fuzz target does; 20 x 8 gives the 160 bytes
    // expected.
    EXPECT_EQ(CheckReply(std::span(moduleInfo).subspan(2), 160, 32), ReplyCheck::Ok);
    Write("reply", "module-info", moduleInfo);
    // The 16 payload bytes match the leading 2, so this reply reaches the decoders too.
    Write("reply", "secproc-block", seed(2, 23, {1, 0, 200, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    Write("reply", "empty-ack", seed(0, 24, {}));
}

TEST(FuzzSeeds, Packages)
{
    testing::PackageLayout layout;
    layout.blocks[0].data = testing::ImageBytes(64);
    layout.blocks.push_back({});
    layout.blocks[1].flashType = 3;
    layout.blocks[1].data = testing::ImageBytes(10, 3);
    const auto package = testing::BuildPackage(layout);
    std::string error;
    std::size_t offset = 0;
    bool needsLogin = false;
    // These are the identifiers the package fuzz target passes. With others the check would fail
    // and the target would never read an image block.
    EXPECT_EQ(CheckPackage(package, 0x1234, 0x0042, 0x0102, error, offset, 0, needsLogin), 0) << error;
    Write("package", "two-blocks", package);
    // The layout is reused: one block is dropped and the flag that asks for a login is set, which
    // gives the corpus a package that takes the other path for needsLogin.
    layout.blocks.resize(1);
    layout.flags = 1;
    Write("package", "one-block-login", testing::BuildPackage(layout));
}

} // namespace
} // namespace moduleupdater
