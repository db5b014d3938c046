/*
 * Checks how folder and file names are joined and how the folder and name of the running program
 * are found.
 */
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(PathUtilities, CombineJoinsWithOneSeparator)
{
    // An empty folder stands for the current one, so the result starts with "./".
    EXPECT_EQ(CombinePath(_bstr_t(), _bstr_t("dtm.log")), "./dtm.log");
    EXPECT_EQ(CombinePath(_bstr_t("/var/log/"), _bstr_t("dtm.log")), "/var/log/dtm.log");
    // The separator is added only where the folder does not already end with one.
    EXPECT_EQ(CombinePath(_bstr_t("/var/log"), _bstr_t("dtm.log")), "/var/log/dtm.log");
    EXPECT_EQ(CombineWithSlash(_bstr_t("http://host/"), _bstr_t("index.html")), "http://host/index.html");
    EXPECT_EQ(CombineWithSlash(_bstr_t("schemas"), _bstr_t("FDT.xml")), "schemas/FDT.xml");
}

TEST(PathUtilities, ModuleFolderAndName)
{
    // Resolves symbolic links, so that the comparison is made with the real folder.
    const std::string folder = std::filesystem::canonical(testsupport::programDir()).string();
    const _bstr_t directory = GetModuleDirectory(nullptr);
    // The directory comes back with its closing slash.
    EXPECT_EQ(directory, (folder + "/").c_str());
    EXPECT_EQ(GetModuleNameWithoutExtension(nullptr), "dtmbase_test");
    // An address inside this program names the same binary.
    EXPECT_EQ(GetModuleDirectory(reinterpret_cast<const void*>(&GetModuleDirectory)), directory);
}

} // namespace
