// The program Ferrovane as a process on the offscreen platform: its rows show the simulated head
// stations of config.ini, and a second instance is refused while the first runs.
#include "monitor/base/PasswordEncoding.h"
#include "monitor/forms/FormTexts.h"
#include "tools/headstation-sim/HttpDataServer.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using headstation::HttpDataServer;
using headstation::SimDeviceState;

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the program with standard output and error joined, until it ends.
ProgramRun RunProgram(const std::string& arguments)
{
    ProgramRun run;
    std::string command = "'";
    command += FERROVANE_PATH;
    command += "' ";
    command += arguments;
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    run.status = ::pclose(pipe);
    return run;
}

TEST(Ferrovane, RowsShowTheStationsAndASecondInstanceIsRefused)
{
    testsupport::TempDir dir;
    HttpDataServer a;
    HttpDataServer b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    a.UpdateState([](SimDeviceState& s) { s.deviceName = "Station A"; });
    b.UpdateState([](SimDeviceState& s) { s.deviceName = "Station B"; });
    dir.write("config/veldquarn/Ferrovane/config.ini",
              "[RemoteHosts]\r\nHost0=127.0.0.1\r\nPort0=" + std::to_string(a.Port()) +
                  "\r\nUser0=admin\r\nPass0=" + monitor::EncodeStoredPassword("secret", true).value() +
                  "\r\nHost1=127.0.0.1\r\nPort1=" + std::to_string(b.Port()) + "\r\n");
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    testsupport::ScopedEnv report("ZANDROLIX_FERROVANE_REPORT", "6");

    auto first = std::async(std::launch::async, [] { return RunProgram(""); });
    // The second start comes once the first has its instance lock file.
    const char* pipeDir = std::getenv("ZANDROLIX_PIPE_DIR");
    ASSERT_NE(pipeDir, nullptr);
    std::string lockName = monitor::forms::InstanceName;
    lockName.append(".lock");
    const std::filesystem::path lock = std::filesystem::path(pipeDir) / lockName;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(lock) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ProgramRun second = RunProgram("/tray");
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.status;
    EXPECT_NE(second.output.find("Multiple instances of the application are not allowed."), std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("row 0"), std::string::npos);

    ASSERT_EQ(first.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const ProgramRun run = first.get();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_NE(run.output.find("row 0: Station A | "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("row 1: Station B | "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("light 1"), std::string::npos) << run.output;
    // Closing saved the settings, the stored password unchanged.
    const std::string saved = testsupport::readFile(dir / "config/veldquarn/Ferrovane/config.ini");
    EXPECT_NE(saved.find("Pass0=" + monitor::EncodeStoredPassword("secret", true).value()), std::string::npos);
    EXPECT_NE(saved.find("[Options]"), std::string::npos);
}

} // namespace
