// Rostavel as processes: the scripted user of rostavel-demo edits a configuration file that holds a
// key the tool does not know, and this test reads the file back through the driver's reading; the
// program itself is started offscreen with a file and ended, leaving the file untouched.
#include "PrivateNetwork.h"

#include "driver/common/DriverConfig.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace key = quandrix::configkey;

TEST(RostavelProgram, TheScriptedUserSavesWhatTheDriverReads)
{
    testsupport::TempDir dir;
    const auto path = dir / "Driver Cfg.bin";
    {
        quandrix::StorageNode root;
        root.SetValue("Trace", "on");
        root.SetValue(key::IpNr, "10.9.9.9");
        root.SetValue(key::PortNr, "38890");
        ASSERT_EQ(quandrix::SaveDriverConfig(root, path), 0);
    }

    std::string output;
    EXPECT_EQ(discoverytest::RunProgram({ROSTAVEL_DEMO, path.string()}, &output), 0) << output;
    EXPECT_NE(output.find("window: ZANdrolix Connection Configurator V1.1"), std::string::npos) << output;
    EXPECT_NE(output.find("shown: address \"10.9.9.9\", port \"38890\", Network 1, time-out 240 s, login off"),
              std::string::npos) << output;
    EXPECT_NE(output.find("message box \"Error\": Invalid Port-Nr."), std::string::npos) << output;
    EXPECT_EQ(output.find("demo pass"), std::string::npos) << output;

    const quandrix::DriverConfig driver = quandrix::DriverConfig::Load(path);
    EXPECT_EQ(driver.GetIpNr(), "10.0.0.100");
    EXPECT_EQ(driver.GetPortNr(), 36864);
    EXPECT_EQ(driver.GetPassword(), "demo pass");
    ASSERT_NE(driver.Tree()->FirstChild(), nullptr);
    EXPECT_EQ(driver.Tree()->FirstChild()->GetName(), "Trace");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RostavelProgram, EndedWithoutOkLeavesTheFileAsItWas)
{
    testsupport::TempDir dir;
    const auto path = dir / "cfg.bin";
    quandrix::StorageNode root;
    root.SetValue(key::IpNr, "10.9.9.9");
    ASSERT_EQ(quandrix::SaveDriverConfig(root, path), 0);
    const std::string before = testsupport::readFile(path);

    const std::string option = "-qvmcfgfile_\"" + path.string() + "\"";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(ROSTAVEL, ROSTAVEL, option.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Running with its window up: still alive a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(testsupport::readFile(path), before);
}

} // namespace
