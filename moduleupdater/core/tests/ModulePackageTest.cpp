/*
 * Checks package validation by building a valid two-block package, damaging one thing and
 * comparing result, error text and block offset. Since the first failing check decides the text,
 * the cases also pin the order of the checks: length, checksum, header format, vendor, module,
 * revision, then the blocks. Further tests cover finding a later block and reading it, and the
 * size limit for package files.
 */
#include "moduleupdater/core/ModulePackage.h"
#include "moduleupdater/core/PackageFormat.h"
#include "moduleupdater/core/tests/PackageFixture.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace moduleupdater {
namespace {

using testing::BuildPackage;
using testing::FixChecksum;
using testing::PackageLayout;

// These three match what the package fixture writes by default; a case that changes none of them
// gets past the identity checks.
constexpr std::uint16_t kVendor = 0x1234;
constexpr std::uint16_t kModule = 0x0042;
constexpr std::uint16_t kRevision = 0x0102;

struct CheckCase {
    const char* name;
    // A function rather than the bytes, so a package is built when its case runs and not while the
    // cases are being registered.
    std::function<std::vector<std::uint8_t>()> make;
    int result;
    const char* text;
};

PackageLayout TwoBlocks()
{
    PackageLayout layout;
    layout.blocks[0].data = testing::ImageBytes(300);
    layout.blocks.push_back({});
    layout.blocks[1].data = testing::ImageBytes(40, 9);
    return layout;
}

// The change is made before the package is built, so the checksum covers it. A wrong header field
// therefore reaches the check meant for it instead of failing as a checksum error.
std::vector<std::uint8_t> With(const std::function<void(PackageLayout&)>& change)
{
    PackageLayout layout = TwoBlocks();
    change(layout);
    return BuildPackage(layout);
}

class CheckPackageTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckPackageTest, FirstFailingCheckDecides)
{
    const CheckCase& c = GetParam();
    const std::vector<std::uint8_t> package = c.make();
    // Success must leave the caller's text as it was, which a preset value makes visible.
    std::string error = "untouched";
    std::size_t offset = 0;
    bool needsLogin = false;
    EXPECT_EQ(CheckPackage(package, kVendor, kModule, kRevision, error, offset, 0, needsLogin), c.result);
    EXPECT_EQ(error, c.text);
    if (c.result == 0) {
        // The header is 229 bytes long and the first block follows it directly.
        EXPECT_EQ(offset, 229u);
    }
}

// Two block cases guard the bounds: 41 bytes claimed for a block of 40 at the end of the package,
// and 0xFFFFFFF0, which added to an offset in 32 bits would wrap round to a small, plausible end.
INSTANTIATE_TEST_SUITE_P(Checks, CheckPackageTest,
    ::testing::Values(
        CheckCase {"Valid", [] { return With([](PackageLayout&) {}); }, 0, "untouched"},
        CheckCase {"LengthOver10MiB", [] { return With([](PackageLayout& s) { s.length = 0xA00001; }); }, -1, kErrFileLength},
        CheckCase {"LengthBeyondBytesRead", [] {
                       auto p = With([](PackageLayout&) {});
                       // The length field now promises one byte more than was read. The checksum
                       // would be wrong as well, but the length is checked first.
                       p.resize(p.size() - 1);
                       return p;
                   }, -1, kErrFileLength},
        CheckCase {"ByteChangedAfterLengthField", [] {
                       auto p = With([](PackageLayout&) {});
                       // Byte 600 lies in the first block's head, which spans bytes 229 to 1336.
                       p[600] ^= 0x01;
                       return p;
                   }, -1, kErrFileChecksum},
        CheckCase {"ChecksumBytesChanged", [] {
                       auto p = With([](PackageLayout&) {});
                       // Changes the stored checksum itself while the bytes it covers stay as they
                       // were.
                       p[0] ^= 0x80;
                       return p;
                   }, -1, kErrFileChecksum},
        CheckCase {"HeaderSize", [] { return With([](PackageLayout& s) { s.headerSize = 228; }); }, -1, kErrFileFormat},
        CheckCase {"FormatVersion", [] { return With([](PackageLayout& s) { s.format = 2; }); }, -1, kErrFileFormat},
        CheckCase {"Magic", [] { return With([](PackageLayout& s) { s.magic = "ZD_UPD_PKX"; }); }, -1, kErrFileFormat},
        // The vendor check comes first even when module and revision differ too.
        CheckCase {"VendorBeforeModuleAndRevision", [] { return With([](PackageLayout& s) {
                       s.vendorId = 0x9999;
                       s.moduleId = 0x7777;
                       s.revisions = {0x0505};
                   }); }, -1, kErrVendorId},
        CheckCase {"Module", [] { return With([](PackageLayout& s) { s.moduleId = 0x0043; }); }, -1, kErrModuleId},
        CheckCase {"Revision", [] { return With([](PackageLayout& s) { s.revisions = {0x0101, 0x0201}; }); }, -1, kErrRevision},
        CheckCase {"BlockHeadSize", [] { return With([](PackageLayout& s) { s.blocks[1].headSize = 1107; }); }, -1, kErrFileFormat},
        CheckCase {"BlockFormat", [] { return With([](PackageLayout& s) { s.blocks[0].format = 2; }); }, -1, kErrFileFormat},
        CheckCase {"BlockDataBeyondLength", [] { return With([](PackageLayout& s) { s.blocks[1].dataLength = 41; }); }, -1, kErrFileFormat},
        CheckCase {"BlockDataLengthHuge", [] { return With([](PackageLayout& s) { s.blocks[0].dataLength = 0xFFFFFFF0u; }); }, -1, kErrFileFormat},
        CheckCase {"MoreBlocksCountedThanPresent", [] { return With([](PackageLayout& s) { s.blockCount = 3; }); }, -1, kErrFileFormat},
        CheckCase {"NoBlocks", [] { return With([](PackageLayout& s) { s.blockCount = 0; }); }, -1, kErrFileFormat},
        CheckCase {"ShorterThanHeader", [] {
                       // Length and checksum are made right so that only the missing rest of the
                       // 229-byte header can fail. The 6 bytes of the next case end inside the
                       // length field at bytes 4 to 7, hence its length error.
                       std::vector<std::uint8_t> p(100, 0);
                       testing::putLe(p, 4, 100, 4);
                       FixChecksum(p);
                       return p;
                   }, -1, kErrFileFormat},
        CheckCase {"TooShortForLength", [] { return std::vector<std::uint8_t>(6, 0); }, -1, kErrFileLength}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckPackage, FindsTheWantedBlockAndTheLoginFlag)
{
    PackageLayout layout = TwoBlocks();
    layout.flags = 0x01;
    layout.blocks[1].flashType = 3;
    layout.blocks[1].control[0] = {7, 1, 2};
    const auto package = BuildPackage(layout);
    std::string error;
    std::size_t offset = 0;
    bool needsLogin = false;
    ASSERT_EQ(CheckPackage(package, kVendor, kModule, kRevision, error, offset, 1, needsLogin), 0);
    EXPECT_TRUE(needsLogin);
    // Header, then the first block's head of 1108 bytes and its 300 data bytes: the second block
    // starts at 1637.
    EXPECT_EQ(offset, 229u + 1108u + 300u);
    ImageBlock block;
    ASSERT_TRUE(ReadImageBlock(package, offset, block));
    EXPECT_EQ(block.FlashType, 3u);
    // One byte each for major, minor and patch from the top down, so this is 2.5.7.
    EXPECT_EQ(block.Version, 0x02050700u);
    EXPECT_EQ(block.Control[0].Index, 7);
    EXPECT_EQ(block.Control[0].Bit, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(block.Data.begin(), block.Data.end()), layout.blocks[1].data);
    // A wanted block beyond the count is refused.
    EXPECT_EQ(CheckPackage(package, kVendor, kModule, kRevision, error, offset, 2, needsLogin), -1);
    EXPECT_EQ(error, kErrFileFormat);
}

TEST(ReadPackageFile, RefusesTenMiBAndReadsOneByteLess)
{
    testsupport::TempDir dir;
    // The content is no valid package: reading a file looks at its size, and judging the bytes is
    // left to CheckPackage.
    const auto write = [&](const std::string& name, std::size_t size) { return dir.write(name, std::string(size, 'x')).string(); };
    PackageBuffer package;
    // The limit itself is already too large, and a refused file leaves the buffer empty.
    EXPECT_EQ(ReadPackageFile(write("big.pkg", kPackageBufferBytes), package), -200);
    EXPECT_TRUE(package.Bytes.empty());
    EXPECT_EQ(ReadPackageFile(write("fits.pkg", kPackageBufferBytes - 1), package), 0);
    EXPECT_EQ(package.Bytes.size(), kPackageBufferBytes - 1);
    EXPECT_EQ(ReadPackageFile((dir / "missing.pkg").string(), package), -100);
    // Both identifiers are padded to four hex digits in upper case.
    EXPECT_EQ(PackageFileNamePattern(0x1234, 0x00af), "ZD123400AF*.pkg");
}

} // namespace
} // namespace moduleupdater
