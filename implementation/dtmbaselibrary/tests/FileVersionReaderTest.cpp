/*
 * Reads version details from a prepared library by path, by an address inside the loaded module
 * and by the class it is registered for, and expects the same three texts each time. Failed reads
 * must return false and leave the texts empty, so a reader can be used again without showing an
 * earlier file's data.
 */
#include "implementation/dtmbaselibrary/FileVersionReaderImpl.h"
#include "platform/com/Guid.h"
#include "platform/win32/RegistryKey.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fstream>
#include <memory>

namespace {

// Supplied by the build as a path. The same file is read directly, loaded with dlopen and entered
// in the registry.
constexpr const char* kFixture = ZX_VERSION_FIXTURE;
constexpr CLSID kServerClass = com::guid("{7A1C2B3D-4E5F-4061-8293-A4B5C6D7E8F9}");

void expectVersions(CFileVersionReader& reader, const char* file, const char* product, const char* name)
{
    EXPECT_EQ(reader.GetFileVersion(), _bstr_t(file));
    EXPECT_EQ(reader.GetProductVersion(), _bstr_t(product));
    EXPECT_EQ(reader.GetProductName(), _bstr_t(name));
}

TEST(FileVersionReader, ReadsTheRecordOfAFileWithFullStopsForCommas)
{
    std::unique_ptr<CFileVersionReader> reader(CreateFileVersionReader());
    ASSERT_TRUE(reader->ReadFromFile(_bstr_t(kFixture)));
    // The blanks after the separators stay in the file version, and the product name keeps its
    // comma, so the replacement does not reach the name.
    expectVersions(*reader, "1. 2. 3. 4", "1.2", "Osmarel, DTM");
}

TEST(FileVersionReader, AFileWithoutARecordAnswersNothing)
{
    testsupport::TempDir dir;
    const auto plain = dir.path() / "plain.txt";
    std::ofstream(plain) << "no version here";

    CFileVersionReaderImpl reader;
    // A successful read comes first so that the reader holds texts. Otherwise the empty results
    // below would prove nothing about clearing.
    ASSERT_TRUE(reader.ReadFromFile(_bstr_t(kFixture)));
    for (const std::string& path : {plain.string(), (dir.path() / "missing.so").string(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(reader.ReadFromFile(_bstr_t(path.c_str())));
        expectVersions(reader, "", "", "");
    }
}

TEST(FileVersionReader, ReadsTheModuleThatHoldsAnAddress)
{
    void* library = dlopen(kFixture, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    CFileVersionReaderImpl reader;
    // Any address inside the module will do; the exported symbol is a convenient one. The library
    // must stay loaded until the read is done, so dlclose follows later.
    EXPECT_TRUE(reader.ReadFromModule(dlsym(library, "zxDtmVersionFixtureAnswer")));
    expectVersions(reader, "1. 2. 3. 4", "1.2", "Osmarel, DTM");
    dlclose(library);

    EXPECT_FALSE(reader.ReadFromModule(nullptr));
    EXPECT_EQ(reader.GetProductName(), _bstr_t());
}

TEST(FileVersionReader, ReadsTheServerRegisteredForAClass)
{
    CFileVersionReaderImpl reader;
    // Asked before the key is created, which shows that the later success comes from the
    // registration.
    EXPECT_FALSE(reader.ReadFromClassId(kServerClass)) << "not registered";

    // Registered only as a local server: that key is found after the in-process ones.
    const std::string classKey = "CLSID\\" + com::formatGuid(kServerClass);
    win32::RegistryKey key;
    ASSERT_EQ(win32::RegistryKey::create(win32::Hive::ClassesRoot, classKey + "\\LocalServer32", key), 0u);
    ASSERT_EQ(key.setString("", kFixture), 0u);
    EXPECT_TRUE(reader.ReadFromClassId(kServerClass));
    expectVersions(reader, "1. 2. 3. 4", "1.2", "Osmarel, DTM");

    // A server registered with quotes is taken as it stands, and not found.
    std::string quoted(1, '"');
    quoted.append(kFixture).push_back('"');
    // Replaces the path through the key that is still open, so the lookup reaches the same entry
    // and differs only in the quotes.
    ASSERT_EQ(key.setString("", quoted), 0u);
    EXPECT_FALSE(reader.ReadFromClassId(kServerClass));
}

} // namespace
