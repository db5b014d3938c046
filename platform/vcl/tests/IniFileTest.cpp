/*
 * Runs vcl::IniFile against real files in a temporary folder. Edits are made on the object, reach
 * the disk through UpdateFile() or the destructor, and the file is then compared byte for byte, so
 * spacing, line ends and comments count as much as values. Each test declares its TempDir before
 * the IniFile, so the folder still exists when the destructor writes.
 */
#include "platform/vcl/IniFile.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Mixes a quoted value, spaces around "=", trailing spaces, comments and a line without "=", all
// with CRLF ends. Three tests rely on these exact bytes, so a change here must be carried into
// their expected results.
const char* const kConfig =
    "; Ferrovane settings\r\n"
    "[Language]\r\n"
    "CurrentLanguage = \"Deutsch\"\r\n"
    "\r\n"
    "; options below are edited by the settings window\r\n"
    "[Options]\r\n"
    "RefreshEnabled=1\r\n"
    "ResponseTimeout = 5000   \r\n"
    "; keep this note\r\n"
    "this line is no entry\r\n"
    "\r\n"
    "[RemoteHosts]\r\n"
    "Host0=192.168.1.10\r\n"
    "Port0=80\r\n";

TEST(IniFile, EditedFileKeepsCommentsAndUnknownLines)
{
    testsupport::TempDir dir;
    const auto path = dir.write("config.ini", kConfig);
    {
        vcl::IniFile ini(path);
        // The key is found despite its case. Its line becomes "ResponseTimeout=2500": the file's
        // own spelling stays, the spaces around "=" and at the end go.
        EXPECT_TRUE(ini.WriteInteger("OPTIONS", "responsetimeout", 2500));
        // A new key lands right after the section's last entry, ahead of the note below it.
        EXPECT_TRUE(ini.WriteBool("Options", "LogToFile", true));
        // A section not yet in the file is added at its end, after a blank line.
        EXPECT_TRUE(ini.WriteString("Extra", "Key", "v"));
        ini.DeleteKey("remotehosts", "PORT0");
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError();
    }
    EXPECT_EQ(testsupport::readFile(path),
              "; Ferrovane settings\r\n"
              "[Language]\r\n"
              "CurrentLanguage = \"Deutsch\"\r\n"
              "\r\n"
              "; options below are edited by the settings window\r\n"
              "[Options]\r\n"
              "RefreshEnabled=1\r\n"
              "ResponseTimeout=2500\r\n"
              "LogToFile=1\r\n"
              "; keep this note\r\n"
              "this line is no entry\r\n"
              "\r\n"
              "[RemoteHosts]\r\n"
              "Host0=192.168.1.10\r\n"
              "\r\n"
              "[Extra]\r\n"
              "Key=v\r\n");
}

TEST(IniFile, ReadsWithoutRegardToCase)
{
    testsupport::TempDir dir;
    vcl::IniFile ini(dir.write("config.ini", kConfig));
    EXPECT_EQ(ini.ReadString("language", "CURRENTLANGUAGE", "English"), "Deutsch");
    EXPECT_EQ(ini.ReadString("Options", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "Host0", "dflt"), "dflt");
    // The stored text is " 5000   ", so the blanks on both sides must not spoil the number.
    EXPECT_EQ(ini.ReadInteger("options", "responsetimeout", 1), 5000);
    EXPECT_TRUE(ini.ReadBool("Options", "RefreshEnabled", false));
    EXPECT_TRUE(ini.SectionExists("REMOTEHOSTS"));
    // Without "=" a line is kept in the file but is neither a value nor listed by ReadSection().
    EXPECT_FALSE(ini.ValueExists("Options", "this line is no entry"));
    EXPECT_EQ(ini.ReadSection("Options"), (std::vector<std::string>{"RefreshEnabled", "ResponseTimeout"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Language", "Options", "RemoteHosts"}));
    EXPECT_EQ(ini.ReadSectionValues("RemoteHosts"), (std::vector<std::string>{"Host0=192.168.1.10", "Port0=80"}));
}

TEST(IniFile, IntegersAndBooleansAsTIniFileReadsThem)
{
    testsupport::TempDir dir;
    vcl::IniFile ini(dir / "new.ini");
    struct Case {
        const char* text;
        int value;  // with default -99
    };
    // -99 marks text that is no integer, or one too large such as 99999999999. "$" and "0x" both
    // start hexadecimal, $FFFFFFFF wraps to -1 in 32 bits, and the quotes around '5' are dropped
    // before it is read.
    const Case cases[] = {
        {"42", 42},   {"-7", -7},          {"$1F", 31},          {"0x10", 16},        {"12x", -99},
        {"", -99},    {"99999999999", -99}, {"$FFFFFFFF", -1},   {"'5'", 5},          {"yes", -99},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ini.WriteString("N", "v", c.text));
        EXPECT_EQ(ini.ReadInteger("N", "v", -99), c.value) << c.text;
    }
    // Any number but 0 is true. The default passed is the opposite of the expected answer here and
    // for "0", so neither check can pass by falling back to it.
    ini.WriteString("N", "b", "2");
    EXPECT_TRUE(ini.ReadBool("N", "b", false));
    ini.WriteBool("N", "b", false);
    EXPECT_EQ(ini.ReadString("N", "b", ""), "0");
    EXPECT_FALSE(ini.ReadBool("N", "b", true));
    ini.WriteString("N", "b", "maybe");
    EXPECT_TRUE(ini.ReadBool("N", "b", true));
    EXPECT_TRUE(ini.ReadBool("N", "missing", true));
}

TEST(IniFile, RefusesTextsThatWouldChangeTheFilesStructure)
{
    testsupport::TempDir dir;
    const auto path = dir.write("config.ini", kConfig);
    vcl::IniFile ini(path);
    // Each would read back as something else: a line break starts new lines, "]" ends the section
    // name early, "=" splits the key, and a leading "[" or ";" turns the entry into a section or
    // comment.
    const std::tuple<const char*, const char*, std::string> refused[] = {
        {"RemoteHosts", "User0", "admin\r\n[Options]\r\nLogToFile=1"},
        {"RemoteHosts", "User0", std::string("a\0b", 3)},
        {"Remote]Hosts", "User0", "x"},
        {"RemoteHosts", "User=0", "x"},
        {"RemoteHosts", "[User0", "x"},
        {"RemoteHosts", ";User0", "x"},
        {"", "User0", "x"},
        {"RemoteHosts", "  ", "x"},
    };
    for (const auto& [section, key, value] : refused)
        EXPECT_FALSE(ini.WriteString(section, key, value)) << section << "/" << key;
    // With every write refused there is nothing to save, which counts as success and leaves the
    // file untouched.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(testsupport::readFile(path), kConfig);
}

TEST(IniFile, EraseSectionAndDestructorWritesPendingChanges)
{
    testsupport::TempDir dir;
    const auto path = dir.write("config.ini", "[RemoteHosts]\nHost3=a\nPort3=80\n; gone too\n[Options]\nLogToFile=0\n");
    {
        vcl::IniFile ini(path);
        // The comment inside the section goes with it.
        ini.EraseSection("remotehosts");
        EXPECT_FALSE(ini.SectionExists("RemoteHosts"));
        // The erased section comes back at the file's end with only the new key, and the added
        // lines end in LF like the rest of the file.
        ini.WriteString("RemoteHosts", "Host0", "b");
    }
    EXPECT_EQ(testsupport::readFile(path), "[Options]\nLogToFile=0\n\n[RemoteHosts]\nHost0=b\n");
}

TEST(IniFile, NewFileIsPrivateAndByteOrderMarkIsKept)
{
    testsupport::TempDir dir;
    {
        vcl::IniFile ini(dir / "new.ini");
        EXPECT_EQ(ini.ReadString("A", "b", "none"), "none");
        ini.WriteString("A", "b", "c");
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(testsupport::readFile(dir / "new.ini"), "[A]\r\nb=c\r\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "new.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The mark stands directly before "[A]", so the section is found only if the mark is skipped,
    // and it must still come first after saving.
    const auto bom = dir.write("bom.ini", "\xEF\xBB\xBF[A]\r\nb=c\r\n");
    {
        vcl::IniFile ini(bom);
        EXPECT_EQ(ini.ReadString("a", "B", ""), "c");
        ini.WriteString("A", "d", "e");
    }
    EXPECT_EQ(testsupport::readFile(bom), "\xEF\xBB\xBF[A]\r\nb=c\r\nd=e\r\n");
}

TEST(IniFile, FailuresAreReportedAndLoseNothing)
{
    testsupport::TempDir dir;
    // The parent folders are not created for the save, so it fails and leaves nothing behind.
    vcl::IniFile missingFolder(dir / "no" / "such" / "config.ini");
    missingFolder.WriteString("A", "b", "c");
    EXPECT_FALSE(missingFolder.UpdateFile());
    EXPECT_FALSE(missingFolder.LastError().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));

    std::filesystem::create_directory(dir / "folder.ini");
    vcl::IniFile unreadable(dir / "folder.ini");
    unreadable.WriteString("A", "b", "c");
    EXPECT_FALSE(unreadable.UpdateFile());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
}

} // namespace
