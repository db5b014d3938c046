// The program Ferrovane as a process on the offscreen platform: its rows show the simulated head
// stations of config.ini, a second instance is refused while the first runs, and File > Exit, SIGTERM
// and SIGINT each end it with config.ini rewritten.
#include "monitor/base/PasswordEncoding.h"
#include "monitor/forms/FormTexts.h"
#include "tools/headstation-sim/HttpDataServer.h"
#include "tools/testsupport/TempDir.h"
#include "tools/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

std::filesystem::path InstanceLockFile()
{
    const char* pipeDir = std::getenv("ZANDROLIX_PIPE_DIR");
    std::string lockName = monitor::forms::InstanceName;
    lockName.append(".lock");
    return std::filesystem::path(pipeDir ? pipeDir : "") / lockName;
}

bool WaitForFile(const std::filesystem::path& path)
{
    return testsupport::waitUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(20),
                                  std::chrono::milliseconds(20));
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
    ASSERT_NE(std::getenv("ZANDROLIX_PIPE_DIR"), nullptr);
    ASSERT_TRUE(WaitForFile(InstanceLockFile()));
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

// A close request by signal (the end of a desktop session, `kill`, Ctrl+C) runs the window's closing
// steps: the program ends with 0 and config.ini is written.
TEST(Ferrovane, SigtermAndSigintCloseTheProgramAndSaveTheSettings)
{
    HttpDataServer station;
    ASSERT_TRUE(station.Start());
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testsupport::TempDir dir;
        const std::filesystem::path config = dir / "config/veldquarn/Ferrovane/config.ini";
        dir.write("config/veldquarn/Ferrovane/config.ini",
                  "[RemoteHosts]\r\nHost0=127.0.0.1\r\nPort0=" + std::to_string(station.Port()) + "\r\n");
        testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", (dir / "config").string());
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        const std::string output = (dir / "output").string();

        // The lock file stays after a run: it is made afresh, so its appearance tells that this run
        // has reached its window (and has its signal handlers).
        std::filesystem::remove(InstanceLockFile());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(FERROVANE_PATH, FERROVANE_PATH, "/tray", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_TRUE(WaitForFile(InstanceLockFile()));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(child, signal);
        int status = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the program did not end after the signal";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << testsupport::readFile(output);
        const std::string saved = testsupport::readFile(config);
        EXPECT_NE(saved.find("[Options]"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Port0=" + std::to_string(station.Port())), std::string::npos) << saved;
    }
}

} // namespace
