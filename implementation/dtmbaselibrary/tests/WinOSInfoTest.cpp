/*
 * Checks how CWinOSInfo turns raw system answers into a name and a version text. Fixed queries
 * cover the formatting and sample texts the os-release parsing, so both give the same result on
 * any machine; the last test asks the running system and can check only the shape of the answer.
 */
#include "implementation/dtmbaselibrary/WinOSInfo.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <regex>

TEST(WinOSInfoTest, DescribesTheSystemInTheLogHeaderShape)
{
    struct Case {
        CWinOSInfo::SystemQuery query;
        const char* name;
        const char* version;
    };
    // The third number of the release also serves as the build: 5.15.146 gives build 146. Missing
    // or unreadable numbers become 0, so 6.8 gives 6.8.0 build 0. An unknown machine such as m68k
    // drops the bit width, and an empty system name empties both texts.
    const Case cases[] = {
        {{"Linux", "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)"},
         "Linux Debian GNU/Linux 12 (bookworm), 64-bit", "6.1.0 build 0"},
        {{"Linux", "5.15.146", "armv7l", ""}, "Linux, 32-bit", "5.15.146 build 146"},
        {{"Linux", "6.8", "aarch64", "Ubuntu 24.04 LTS"}, "Linux Ubuntu 24.04 LTS, 64-bit", "6.8.0 build 0"},
        {{"Linux", "weird", "m68k", ""}, "Linux", "0.0.0 build 0"},
        {{"", "6.1.0", "x86_64", "Debian"}, "", ""},
    };
    for (const Case& c : cases) {
        const CWinOSInfo info(c.query);
        EXPECT_EQ(info.GetOSName(), c.name) << c.query.release;
        EXPECT_EQ(info.GetOSVersion(), c.version) << c.query.release;
    }
}

TEST(WinOSInfoTest, ReadsThePrettyNameOfOsRelease)
{
    // Double, single or no quotes are accepted, a carriage return is dropped and escaped quotes
    // are unescaped.
    const std::pair<const char*, const char*> cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Alpine Linux v3.19'\r\n", "Alpine Linux v3.19"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"PRETTY_NAME=\"Quoted \\\"inner\\\"\"", "Quoted \"inner\""},
        {"NAME=Nothing\n", ""},
        {"", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(CWinOSInfo::PrettyNameOf(text), name) << text;
}

TEST(WinOSInfoTest, RunningSystemAnswers)
{
    const CWinOSInfo info;
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetOSName().toUtf8().rfind("Linux", 0), 0u) << info.GetOSName().toUtf8();
    EXPECT_TRUE(std::regex_match(info.GetOSVersion().toUtf8(), std::regex(R"(\d+\.\d+\.\d+ build \d+)")));
}
