/*
 * Checks the package reader against files built in memory by PackageWriter. A Fixture holds the
 * content and the finished file, a test changes chosen bytes of that file, and readBytes runs the
 * reader and collects its code, text and object. One table walks through the result codes, while
 * other tests cover a good package, the size limits, trailing bytes and reading from disk. Damage
 * to entry data needs fixDataCheck() afterwards if a check later than the data check is meant to
 * fail.
 */
#include "monitor/base/Checksum.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageFormat.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace package;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t u32At(const Bytes& b, std::size_t at)
{
    // The top byte is widened before the shift because a value of 0x80 or more shifted by 24 does
    // not fit a signed int. The other three stay within its range.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reader sits behind a pointer so that this can exist before the reader does: the constructor
// writes into code and text of the same object.
struct Read {
    int code;
    std::string text;
    std::unique_ptr<ZanDrolixPackage> package;
};

Read readBytes(const Bytes& file)
{
    // The stream may end with this function, as the reader takes all it needs during construction.
    std::istringstream in(std::string(file.begin(), file.end()));
    Read r;
    r.package = std::make_unique<ZanDrolixPackage>(in, "test.pkg", &r.code, &r.text);
    return r;
}

// A package file with the offsets a corruption needs.
struct Fixture {
    // An image of 33768 bytes, which leaves an application of 1000 bytes past the boot area. It is
    // declared before file because file is built from it.
    PackageContent content = PackageWriter::sample(0x8000 + 1000, 3, 7);
    Bytes file = PackageWriter::package(content);
    // Offset of the file package, which starts right after the image.
    std::size_t files() const { return kImageOffset + content.plainImage.size(); }
    // Offset of the header of entry n, counted from 0. It adds up the original sizes in content,
    // so it stays right after a test damages a size field in the file.
    std::size_t entry(std::size_t n) const
    {
        std::size_t at = files() + kHeaderLength;
        for (std::size_t i = 0; i < n; ++i)
            at += kEntryHeaderLength + content.files[i].size();
        return at;
    }
    // Recomputes the file package's data check value, so a later check is the one that fails.
    void fixDataCheck() { PackageWriter::fixDataCheck(file, files()); }
};

} // namespace

// The stored byte 0x5A comes out once as 0x00 and once as 0x01, which shows that a byte cannot be
// decoded without its place in the sequence.
TEST(PackageCodec, UnscramblesWithThePreviousPlainByte)
{
    Bytes stored{0x5A, 0x5A, 0x5F};
    unscrambleImage(stored);
    EXPECT_EQ(stored, (Bytes{0x00, 0x01, 0x02}));
}

TEST(ZanDrolixPackage, ReadsAGoodPackage)
{
    Fixture f;
    const Read r = readBytes(f.file);
    ASSERT_EQ(r.code, kNoError) << r.text;
    EXPECT_EQ(r.text, "No error");

    // The application is the image past its boot area, led by the u32 sum of the bytes after the sum.
    const Bytes& plain = f.content.plainImage;
    Bytes expected(plain.begin() + 0x8000, plain.end());
    std::uint32_t sum = 0;
    // Starts at 0x8004 because the four bytes at 0x8000 are the ones the sum replaces; here it
    // covers 996 bytes.
    for (std::size_t i = 0x8004; i < plain.size(); ++i)
        sum += plain[i];
    putU32(expected, 0, sum);
    ASSERT_EQ(r.package->GetApplicationLength(), expected.size());
    EXPECT_EQ(Bytes(r.package->GetApplication(), r.package->GetApplication() + expected.size()), expected);

    // The file package reaches to the end of the file and is handed out unchanged, header
    // included.
    const Bytes filePackage(f.file.begin() + static_cast<std::ptrdiff_t>(f.files()), f.file.end());
    ASSERT_EQ(r.package->GetFilePackageLength(), filePackage.size());
    EXPECT_EQ(Bytes(r.package->GetFilePackage(), r.package->GetFilePackage() + filePackage.size()), filePackage);
    EXPECT_EQ(r.package->GetVersion(), 0x1009);
    EXPECT_EQ(r.package->GetVersionText(), "V1.9");
    EXPECT_EQ(r.package->GetApplicationCrc(), monitor::Crc32(expected.data(), expected.size(), 0));
    EXPECT_EQ(r.package->GetFilePackageCrc(), monitor::Crc32(filePackage.data(), filePackage.size(), 0));
}

// Each case spoils one thing and leaves the earlier checks passing, so the expected code also pins
// down the order of the checks.
TEST(ZanDrolixPackage, ReportsEachResultCodeInCheckOrder)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> damage;
        int code;
        const char* text;
    };
    // Cases that change only the package header need no fixDataCheck(), as the data check value
    // starts after it. The flipped data byte leaves it out on purpose, so that the data check is
    // what fails.
    const Case cases[] = {
        {"ends inside the length", [](Fixture& f) { f.file.resize(3); }, kUnableToRead, "Unable to read file"},
        {"ends inside the check value", [](Fixture& f) { f.file.resize(5); }, kUnableToRead, "Unable to read file"},
        {"ends inside the image", [](Fixture& f) { f.file.resize(f.files() - 1); }, kUnableToRead, "Unable to read file"},
        {"image of 0x8000", [](Fixture& f) { putU32(f.file, 0, 0x8000); }, kInvalidApplicationSize, "Invalid application size"},
        {"image of 0x8003", [](Fixture& f) { putU32(f.file, 0, 0x8003); }, kInvalidApplicationSize, "Invalid application size"},
        {"image of 0x80001", [](Fixture& f) { putU32(f.file, 0, 0x80001); }, kInvalidApplicationSize, "Invalid application size"},
        {"image byte flipped", [](Fixture& f) { f.file[kImageOffset + 0x8100] ^= 0x01; }, kInvalidApplicationChecksum,
            "Invalid application checksum"},
        {"ends after the image", [](Fixture& f) { f.file.resize(f.files()); }, kInvalidPackageSize, "Invalid package size"},
        {"header only", [](Fixture& f) { f.file.resize(f.files() + 64); }, kInvalidPackageSize, "Invalid package size"},
        {"header length 63", [](Fixture& f) { f.file[f.files()] = 63; }, kInvalidPackageHeader, "Invalid package header"},
        {"header format 3", [](Fixture& f) { f.file[f.files() + 1] = 3; }, kInvalidPackageHeader, "Invalid package header"},
        {"magic damaged", [](Fixture& f) { f.file[f.files() + 5] = 'x'; }, kInvalidPackageHeader, "Invalid package header"},
        {"magic without its zero", [](Fixture& f) { f.file[f.files() + 16] = 'x'; }, kInvalidPackageHeader, "Invalid package header"},
        {"version low byte 0", [](Fixture& f) { f.file[f.files() + 19] = 0; }, kInvalidPackageHeader, "Invalid package header"},
        {"file count 0", [](Fixture& f) { putU32(f.file, f.files() + 52, 0); }, kInvalidPackageHeader, "Invalid package header"},
        {"data length off by one", [](Fixture& f) { putU32(f.file, f.files() + 56, u32At(f.file, f.files() + 56) + 1); },
            kInvalidPackageHeader, "Invalid package header"},
        {"data byte flipped", [](Fixture& f) { f.file[f.entry(1) + 30] ^= 0x10; }, kInvalidPackageChecksum,
            "Invalid package checksum"},
        {"one file counted too many", [](Fixture& f) { putU32(f.file, f.files() + 52, 4); }, kInvalidFileCount,
            "Invalid package file count"},
        {"entry reaches past the end",
            [](Fixture& f) {
                // Entry 2 is the last one, so a size one larger ends exactly one byte past the
                // data.
                putU32(f.file, f.entry(2) + 16, u32At(f.file, f.entry(2) + 16) + 1);
                // Without this the changed size field would already fail the data check, and the
                // size check would not be reached.
                f.fixDataCheck();
            },
            kInvalidFileSize, "Invalid package file size"},
        {"entry size near 4 GiB",
            [](Fixture& f) {
                // Guards against 32-bit wrap-around: adding only 16 to this size gives 0, which
                // would seem to fit.
                putU32(f.file, f.entry(0) + 16, 0xFFFFFFF0u);
                f.fixDataCheck();
            },
            kInvalidFileSize, "Invalid package file size"},
        {"entry magic damaged",
            [](Fixture& f) {
                // The size field stays correct, so the entry still fits and only its magic is
                // wrong.
                f.file[f.entry(1)] = 'z';
                f.fixDataCheck();
            },
            kInvalidFileHeader, "Invalid package file header"},
        {"entry data changed",
            [](Fixture& f) {
                // The first data byte after the entry's header. Flipping the lowest bit changes it
                // by one either way, so the entry's own check value no longer matches.
                f.file[f.entry(2) + 24] ^= 0x01;
                f.fixDataCheck();
            },
            kInvalidFileChecksum, "Invalid package file checksum"},
    };
    for (const auto& c : cases) {
        // A fresh package for each case, so that damage does not add up.
        Fixture f;
        c.damage(f);
        const Read r = readBytes(f.file);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the name
        // tells which one it was.
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        // A refused package hands out nothing but its name and error.
        EXPECT_EQ(r.package->GetApplication(), nullptr) << c.name;
        EXPECT_EQ(r.package->GetFilePackageLength(), 0u) << c.name;
        EXPECT_EQ(r.package->GetVersionText(), "") << c.name;
        EXPECT_EQ(r.package->GetVersion(), 0) << c.name;
        EXPECT_EQ(r.package->GetApplicationCrc(), 0u) << c.name;
    }
}

TEST(ZanDrolixPackage, AcceptsTheBoundaryImagesAndTrailingBytes)
{
    // The smallest and the largest accepted image, giving applications of 4 and 0x78000 bytes.
    for (std::uint32_t length : {0x8004u, 0x80000u}) {
        const Read r = readBytes(PackageWriter::package(PackageWriter::sample(length, 1, length)));
        ASSERT_EQ(r.code, kNoError) << std::hex << length;
        EXPECT_EQ(r.package->GetApplicationLength(), length - 0x8000);
    }
    // A four-byte application is only its sum over nothing.
    const Read smallest = readBytes(PackageWriter::package(PackageWriter::sample(0x8004, 1, 3)));
    EXPECT_EQ(Bytes(smallest.package->GetApplication(), smallest.package->GetApplication() + 4), Bytes(4, 0));

    Fixture f;
    f.file.insert(f.file.end(), {1, 2, 3});
    // The three extra bytes belong to no entry, but the header has to count them. With length and
    // check value adjusted, even the strict rules accept them after the last entry.
    putU32(f.file, f.files() + kDataLengthOffset, u32At(f.file, f.files() + kDataLengthOffset) + 3);
    f.fixDataCheck();
    EXPECT_EQ(readBytes(f.file).code, kNoError);
}

TEST(ZanDrolixPackage, RefusesAFilePackageBeyondFourMiB)
{
    Fixture f;
    // One byte more than the reader's buffer takes. The reader refuses it before looking at the
    // header, so the outdated data length and check value do not matter here.
    f.file.resize(f.files() + kMaxFilePackageLength + 1, 0);
    EXPECT_EQ(readBytes(f.file).code, kInvalidPackageSize);
}

TEST(ZanDrolixPackage, ReadsFromAFileAndTranslatesItsTexts)
{
    testsupport::TempDir dir;
    const Bytes file = PackageWriter::package(PackageWriter::sample(0x9000, 2, 5));
    const auto path = dir.write("fw.pkg", std::string(file.begin(), file.end()));
    // Starts at a value other than success, so the check below proves that the constructor wrote
    // it.
    int code = -1;
    std::string text;
    ZanDrolixPackage good(path.string(), &code, &text);
    EXPECT_EQ(code, kNoError);
    EXPECT_EQ(good.GetFileName(), path.string());

    monitor::SetTextTranslation([](const std::string& s) { return "<" + s + ">"; });
    ZanDrolixPackage missing((dir / "none.pkg").string(), &code, &text);
    // The text was translated while the object was built, so the translation can be removed before
    // the checks. Left in place, it would affect tests that run later in the same process.
    monitor::SetTextTranslation({});
    EXPECT_EQ(code, kUnableToOpen);
    EXPECT_EQ(text, "<Unable to open file>");
    EXPECT_EQ(missing.GetFileName(), (dir / "none.pkg").string());
}
