/*
 * Reads the version record of a small test library in three ways: from its file, from the loaded
 * module found by an address inside it, and from an image in memory. One helper checks the
 * expected fields for the file and the module. For the damage test, the record's ELF note is
 * located in the library's bytes and fresh copies are altered at offsets relative to its
 * descriptor, each expecting a particular error.
 */
#include "platform/win32/VersionReader.h"
#include "platform/win32/VersionRecordFormat.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/TempDir.h"

#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

using namespace win32;

namespace {

const std::filesystem::path& testLibrary()
{
    static const std::filesystem::path path = testsupport::programDir() / "libwin32_version_test_library.so";
    return path;
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file)
{
    const std::string text = testsupport::readFile(file);
    return {text.begin(), text.end()};
}

void expectTestRecord(const VersionRecord& record)
{
    EXPECT_EQ(record.fileVersion, (std::array<std::uint16_t, 4>{2, 7, 0, 1234}));
    EXPECT_EQ(record.productVersion, (std::array<std::uint16_t, 4>{2, 7, 0, 0}));
    EXPECT_EQ(record.language, 0x0407);
    EXPECT_EQ(record.codePage, 1200);
    // Checked before the dereferences below. A failed ASSERT leaves only this helper, not the
    // calling test.
    ASSERT_NE(record.string("CompanyName"), nullptr);
    // Names are looked up without regard to case.
    EXPECT_EQ(*record.string("companyname"), "VELDQUARN");
    EXPECT_EQ(*record.string("FileVersion"), "2, 7, 0, 1234");
    EXPECT_EQ(*record.string("ProductVersion"), "2.7.0.0") << "defaults to the dotted number";
    EXPECT_EQ(*record.string("LegalCopyright"), "\xC2\xA9 \"quoted\" back\\slash 100% $(id)");
    // An empty string that is present differs from an absent one, which gives a null pointer as on
    // the next line.
    EXPECT_EQ(*record.string("Comments"), "");
    EXPECT_EQ(record.string("PrivateBuild"), nullptr);
}

// Offset of the record's note descriptor in the library file.
std::size_t descriptorOffset(const std::vector<std::uint8_t>& image)
{
    const std::string_view text(reinterpret_cast<const char*>(image.data()), image.size());
    // The zero bytes that end and pad the name field are part of the search, so a bare occurrence
    // of the name without them is passed over.
    const std::size_t name = text.find(std::string(versionnote::kName) + std::string(3, '\0'));
    // The padded name takes 12 bytes and the descriptor follows it. 0 means not found, which
    // cannot be a real result because a match yields at least 12.
    return name == std::string_view::npos ? 0 : name + 12;
}

} // namespace

TEST(VersionReaderTest, RecordIsReadBackFromTheLibraryFileAndFromTheLoadedModule)
{
    VersionRecord record;
    ASSERT_EQ(VersionReader::readFile(testLibrary(), record), ERROR_SUCCESS);
    expectTestRecord(record);

    void* library = ::dlopen(testLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // Any address inside the module identifies it; here it is the exported function's.
    void* function = ::dlsym(library, "zxVersionTestLibraryAnswer");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(VersionReader::moduleFile(function), std::filesystem::canonical(testLibrary()));
    VersionRecord loaded;
    EXPECT_EQ(VersionReader::readModule(function, loaded), ERROR_SUCCESS);
    expectTestRecord(loaded);
    ::dlclose(library);

    // The test program itself carries no record.
    static int inProgram = 0;
    // A static object lies in the program's own image, so its address leads to the test
    // executable.
    EXPECT_EQ(VersionReader::moduleFile(&inProgram), testsupport::programDir() / "win32_test");
    EXPECT_EQ(VersionReader::readModule(&inProgram, loaded), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(VersionReaderTest, FilesWithoutARecordAreTold)
{
    testsupport::TempDir dir;
    VersionRecord record;
    EXPECT_EQ(VersionReader::readFile(dir / "missing.so", record), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(VersionReader::readFile(dir.write("text.so", "not a library"), record), ERROR_BAD_FORMAT);
    EXPECT_EQ(VersionReader::readFile(dir.write("empty.so", ""), record), ERROR_BAD_FORMAT);
    EXPECT_EQ(VersionReader::readFile(dir.path(), record), ERROR_BAD_FORMAT);
    // The running test program is a valid ELF file, so the answer is a missing record and not a
    // bad format.
    EXPECT_EQ(VersionReader::readFile("/proc/self/exe", record), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(VersionReaderTest, DamagedFilesGiveAnErrorAndNeverAPartialRecord)
{
    const std::vector<std::uint8_t> good = bytesOf(testLibrary());
    const std::size_t desc = descriptorOffset(good);
    ASSERT_GT(desc, 0u);
    // Byte 5 of an ELF file gives the byte order, 1 being little-endian. put32 and the size read
    // below rely on it.
    const bool littleEndian = good[5] == 1;
    ASSERT_TRUE(littleEndian);
    // Stores the lowest byte first: 0x7FFFFFF0 becomes F0 FF FF 7F.
    const auto put32 = [](std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // An ELF note starts with three 32-bit fields, name size, descriptor size and type, followed
    // by the name. With 12 bytes of name, the descriptor size lies 20 bytes before the descriptor:
    // bytes 34 01 00 00 would mean 308.
    const std::uint32_t descSize = good[desc - 20] | good[desc - 19] << 8 | good[desc - 18] << 16 | good[desc - 17] << 24;

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::uint32_t expected;
    };
    // Damage to the ELF structure, including a note that runs past its section, is a bad format;
    // damage inside the descriptor is invalid data. Changing the first letter of the note name
    // makes it some other note, so the record counts as absent, not broken.
    const Case cases[] = {
        {"cut inside the header", [](auto& image) { image.resize(40); }, ERROR_BAD_FORMAT},
        {"cut before the section table", [](auto& image) { image.resize(image.size() / 2); }, ERROR_BAD_FORMAT},
        {"bad magic", [](auto& image) { image[1] = 'X'; }, ERROR_BAD_FORMAT},
        {"descriptor size past the section", [&](auto& image) { put32(image, desc - 20, 0x7FFFFFF0); }, ERROR_BAD_FORMAT},
        {"descriptor shorter than the version numbers", [&](auto& image) { put32(image, desc - 20, 8); }, ERROR_INVALID_DATA},
        {"last text without its end", [&](auto& image) { image[desc + descSize - 1] = 'x'; }, ERROR_INVALID_DATA},
        {"name without a value", [&](auto& image) { put32(image, desc - 20, descSize - 1); }, ERROR_INVALID_DATA},
        {"other note name", [&](auto& image) { image[desc - 12] = 'Y'; }, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image = good;
        c.damage(image);
        VersionRecord record;
        record.language = 99;
        EXPECT_EQ(VersionReader::parseElf(image, record), c.expected) << c.what;
        // Texts read before the damage was met must not be left in the record.
        EXPECT_TRUE(record.strings.empty()) << c.what;
    }
}
