// The host stand-in: its own answers, its settings, and the program as a process in front of a
// scripted driver.
#include "tools/qvmhost/QvmHost.h"

#include "platform/win32/MessagePipe.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/Process.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/TempDir.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace qvmhost;

namespace {

std::string Nul(std::string text)
{
    text += '\0';
    return text;
}

void Register(const std::string& program, const std::string& config, const std::string& server)
{
    win32::RegistryKey key;
    ASSERT_EQ(win32::RegistryKey::create(win32::Hive::LocalMachine, RegistryKey, key), win32::ERROR_SUCCESS);
    ASSERT_EQ(key.setString(ValueDriverProgram, program), win32::ERROR_SUCCESS);
    ASSERT_EQ(key.setString(ValueDriverConfigFile, config), win32::ERROR_SUCCESS);
    if (!server.empty()) {
        ASSERT_EQ(key.setString(ValueServerName, server), win32::ERROR_SUCCESS);
    }
}

} // namespace

TEST(QvmHost, AnswersTheInterfaceCommandsItselfAndRelaysTheRest)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
        {"GetInterfaceList", Nul("#GetInterfaceList ok,\"interface1\"")},
        {Nul("GetInterfaceList"), Nul("#GetInterfaceList ok,\"interface1\"")},
        {"SetInterface \"Interface1\"", Nul("#SetInterface ok,\"Interface1\"")},
        {"SetInterface \"ETH9\"", Nul("#SetInterface error,\"ETH9\"")},
        {"GetInterfaceListX", std::nullopt},
        {"GetQVMVersion", std::nullopt},
        {"SetClientRole \"VozaDUD\"", std::nullopt},
    };
    for (const auto& [command, answer] : table)
        EXPECT_EQ(HostAnswer(command, "interface1"), answer) << command;
}

TEST(QvmHost, SettingsComeFromTheRegistryStore)
{
    HostSettings settings;
    EXPECT_TRUE(ReadSettings(settings).has_value()) << "no key";
    ASSERT_NO_FATAL_FAILURE(Register("Quandrix", "/tmp/a.cfg", ""));
    EXPECT_EQ(ReadSettings(settings), "the driver program is not given by an absolute path");
    ASSERT_NO_FATAL_FAILURE(Register("/opt/Quandrix", "/tmp/a.cfg", "x;rm"));
    EXPECT_TRUE(ReadSettings(settings).has_value()) << "a server name that is no plain name";
    ASSERT_NO_FATAL_FAILURE(Register("/opt/Quandrix", "/tmp/a.cfg", "Plant_2"));
    EXPECT_EQ(ReadSettings(settings), std::nullopt);
    EXPECT_EQ(settings.driverProgram, "/opt/Quandrix");
    EXPECT_EQ(settings.configFile, "/tmp/a.cfg");
    EXPECT_EQ(settings.serverName, "Plant_2");
}

TEST(QvmHost, StartsTheDriverRelaysBothWaysAndEndsWithItsClient)
{
    // The "driver" notes its arguments and never ends by itself. It is a process of its own, started
    // beside everything else: it writes its note whole (renamed into place) whenever it gets to run.
    // The test serves the driver's pipe in its place, the way the driver does.
    testsupport::TempDir dir;
    const auto arguments = dir / "arguments";
    const auto driver = dir.write("driver.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments.string() + ".new' && mv '" +
                                                   arguments.string() + ".new' '" + arguments.string() + "'\nexec sleep 30\n");
    std::filesystem::permissions(driver, std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(Register(driver.string(), "/plant/My Driver.cfg", "Bench"));
    win32::PipeServer driverServer;
    ASSERT_EQ(driverServer.create("\\\\.\\pipe\\QVM_TRACE_SERVER_bench"), win32::ERROR_SUCCESS);

    win32::Process host;
    ASSERT_EQ(win32::Process::start({ZX_QVM_HOST}, host), win32::ERROR_SUCCESS);
    win32::MessagePipe client;
    std::uint32_t opened = win32::ERROR_FILE_NOT_FOUND;
    testsupport::waitUntil([&] {
        opened = win32::MessagePipe::open(HostPipeName, client, 5000);
        return opened != win32::ERROR_FILE_NOT_FOUND;
    });
    ASSERT_EQ(opened, win32::ERROR_SUCCESS);
    const auto clientOpened = std::chrono::steady_clock::now();

    // A second host finds the pipe served and ends at once.
    win32::Process second;
    ASSERT_EQ(win32::Process::start({ZX_QVM_HOST}, second), win32::ERROR_SUCCESS);
    EXPECT_EQ(second.wait(20000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(second.exitCode(), static_cast<std::uint32_t>(ExitPipeServed));

    // The driver takes the host's connection later than one open of its pipe waits: the host opens
    // it again.
    std::this_thread::sleep_until(clientOpened + std::chrono::milliseconds(DriverPipeOpenWaitMs + 500));
    win32::MessagePipe driverEnd;
    ASSERT_EQ(driverServer.accept(driverEnd, 20000), win32::ERROR_SUCCESS);

    std::string message;
    ASSERT_EQ(client.write("SetClientRole \"VozaDUD\"", 5000), win32::ERROR_SUCCESS);
    ASSERT_EQ(driverEnd.readMessage(message, 20000), win32::ERROR_SUCCESS);
    EXPECT_EQ(message, "SetClientRole \"VozaDUD\"") << "relayed unchanged";
    ASSERT_EQ(driverEnd.write(Nul("#SetClientRole ok,\"VozaDUD\""), 5000), win32::ERROR_SUCCESS);
    ASSERT_EQ(client.readMessage(message, 20000), win32::ERROR_SUCCESS);
    EXPECT_EQ(message, Nul("#SetClientRole ok,\"VozaDUD\""));
    ASSERT_EQ(client.write("GetInterfaceList", 5000), win32::ERROR_SUCCESS);
    ASSERT_EQ(client.readMessage(message, 20000), win32::ERROR_SUCCESS);
    EXPECT_EQ(message, Nul("#GetInterfaceList ok,\"Bench\""));

    EXPECT_TRUE(testsupport::waitUntil([&] { return std::filesystem::exists(arguments); })) << "the driver never ran";
    EXPECT_EQ(testsupport::readFile(arguments), "-qvmserver_Bench\n-qvmcfgfile_\"/plant/My Driver.cfg\"\n");

    // The client leaves: the host closes the driver's pipe, waits its grace time for the driver to
    // end (most of this test's time) and then ends the driver, which does not end by itself.
    client.close();
    EXPECT_EQ(driverEnd.readMessage(message, 20000), win32::ERROR_BROKEN_PIPE);
    EXPECT_EQ(host.wait(DriverEndWaitMs + 20000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(host.exitCode(), static_cast<std::uint32_t>(ExitEnded));
}
