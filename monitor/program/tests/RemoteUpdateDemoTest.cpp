// One remote firmware update end to end, with every party a program: the simulated head station with
// its update side (headstation-sim --sides update), a package written by zd-mkpkg, and the monitor's
// remote update window driven offscreen by ferrovane-update-demo.
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Merges stderr into the returned text, so a failing expectation can print everything the command
// wrote. *status receives the raw wait status from pclose, to be read with WIFEXITED and
// WEXITSTATUS; when popen fails it keeps the caller's value.
std::string RunCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    *status = ::pclose(pipe);
    return output;
}

TEST(FerrovaneRemoteUpdate, TheSimulatedStationComesBackWithThePackagesVersion)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const std::string simOutput = (dir / "sim.out").string();
    const pid_t sim = ::fork();
    ASSERT_GE(sim, 0);
    if (sim == 0) {
        // The simulator's stdout goes to a file that the parent polls for the port. If execl
        // fails, _exit ends the child without running the test program's exit handlers a second
        // time.
        const int out = ::open(simOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::execl(HEADSTATION_SIM, HEADSTATION_SIM, "--sides", "update", "--password", "secret", "--version", "V1.302",
                "--restart-delay", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string port;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port.empty() && std::chrono::steady_clock::now() < end) {
        const std::string lines = testsupport::readFile(simOutput);
        const std::size_t http = lines.find(" http 127.0.0.1:");
        if (http != std::string::npos && lines.find(" update ") != std::string::npos)
            port = lines.substr(http + 16, lines.find('\n', http) - http - 16);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Starts as a failure: -1 does not pass WIFEXITED, so a command that could not be started is
    // not taken for a success.
    int status = -1;
    std::string output;
    if (!port.empty()) {
        const std::string package = (dir / "firmware.pkg").string();
        RunCommand(std::string("'") + ZD_MKPKG + "' '" + package + "' --image-length 0x9000 --files 2 --version 0x1136", &status);
        EXPECT_EQ(status, 0);
        output = RunCommand(std::string("'") + UPDATE_DEMO + "' --port " + port +
                         " --user admin --password secret --package '" + package + "'",
                     &status);
    }
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    // Asserted only after the simulator has been killed and reaped, because a failing ASSERT
    // returns from the test at once.
    ASSERT_FALSE(port.empty()) << testsupport::readFile(simOutput);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("confirmation: You are about to update 1 Head Station:"), std::string::npos) << output;
    EXPECT_NE(output.find("update state: Finished successfully"), std::string::npos) << output;
    // The packager's 0x1136 is major 1 and minor 0x136, which is 310, hence V1.310 in place of the
    // V1.302 the simulator started with.
    EXPECT_NE(output.find("head station back with software V1.310"), std::string::npos) << output;
}

} // namespace
