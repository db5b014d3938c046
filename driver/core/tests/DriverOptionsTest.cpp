/*
 * Parses the driver's command line into a server name and a configuration path, and checks the
 * joining of argv that produces such a line and the version texts.
 */
#include "driver/core/DriverOptions.h"
#include "driver/core/DriverTexts.h"

#include <gtest/gtest.h>

using namespace quandrix;

TEST(DriverOptions, ReadsServerNameInLowerCaseAndKeepsThePathAsGiven)
{
    struct Case {
        const char* commandLine;
        // Kept apart from the name because "-qvmserver_" alone requests the server with an empty
        // name.
        bool server;
        const char* serverName;
        const char* configPath;
    };
    // The two switches match in either case and order. The last row lacks the r of one switch and
    // the underscore of the other, so neither is recognised.
    const Case cases[] = {
        {"-qvmserver_interface3 -qvmcfgfile_\"/Data/QVM/A.cfg\"", true, "interface3", "/Data/QVM/A.cfg"},
        {"-QVMCfgFile_\"/Data/My Cfg/B.CFG\" -QVMServer_Interface3", true, "interface3", "/Data/My Cfg/B.CFG"},
        {"-qvmserver_ -qvmcfgfile_/tmp/a.cfg", true, "", ""},            // empty name; unquoted path
        {"-qvmserver_ab-cd -qvmserver_other", true, "ab", ""},           // name ends at "-"; first counts
        {"-qvmcfgfile_\"/tmp/unterminated", false, "", "/tmp/unterminated"},
        {"x-QVMSERVER_T_1,y", true, "t_1", ""},                          // anywhere in the line
        {"", false, "", ""},
        {"-qvmserve_x -qvmcfgfile \"/a\"", false, "", ""},
    };
    for (const Case& c : cases) {
        const DriverOptions options = ParseDriverOptions(c.commandLine);
        EXPECT_EQ(options.serverRequested, c.server) << c.commandLine;
        EXPECT_EQ(options.serverName, c.serverName) << c.commandLine;
        EXPECT_EQ(options.configPath, c.configPath) << c.commandLine;
    }
}

TEST(DriverOptions, CommandLineJoinsTheArgumentsWithoutTheProgram)
{
    // The quotes belong to the third argument and pass through the join unchanged, which lets a
    // path with a blank be parsed whole.
    const char* argv[] = {"/opt/Quandrix", "-qvmserver_x", "-qvmcfgfile_\"/a b/c.cfg\""};
    const std::string line = JoinCommandLine(3, argv);
    EXPECT_EQ(line, "-qvmserver_x -qvmcfgfile_\"/a b/c.cfg\"");
    EXPECT_EQ(ParseDriverOptions(line).configPath, "/a b/c.cfg");
}

TEST(DriverOptions, VersionTexts)
{
    EXPECT_EQ(GetVersionText(false), "ZANdrolix QVM driver V1.2.8");
    // True appends a fourth part, .0000, to the same text.
    EXPECT_EQ(GetVersionText(true), "ZANdrolix QVM driver V1.2.8.0000");
    EXPECT_EQ(GetProductName(), "ZANdrolix QVM driver");
}
