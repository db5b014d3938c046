// The configuration file's path from Rostavel's arguments.
#include "driverconfig/core/CommandLine.h"

#include <gtest/gtest.h>

namespace rostavel {
namespace {

struct PathCase {
    std::vector<std::string> arguments;
    std::string path;
};

TEST(ConfigFilePath, FromTheArguments)
{
    const PathCase cases[] = {
        {{}, ""},
        {{"-other"}, ""},
        {{R"(-qvmcfgfile_"/Data/Quandrix Cfg.bin")"}, "/Data/Quandrix Cfg.bin"}, // quotes kept by the caller
        {{"-QVMCfgFile_/Data/Cfg.BIN"}, "/Data/Cfg.BIN"},                         // quotes taken by a shell
        {{R"(-qvmcfgfile_"/Data/Cfg.bin)"}, "/Data/Cfg.bin"},                     // no closing quote
        {{R"(-qvmcfgfile_"/a"b)"}, "/a"},
        {{"-qvmcfgfile_"}, ""},
        {{"x", "-qvmcfgfile_/first", "-qvmcfgfile_/second"}, "/first"},
        {{"-qvmcfgfile"}, ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(ConfigFilePath(c.arguments), c.path) << (c.arguments.empty() ? "" : c.arguments.front());
}

} // namespace
} // namespace rostavel
