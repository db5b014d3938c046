// headstation_sim_soak_bench: the simulator program serving the driver Quandrix, which a client asks
// for the live list as fast as it answers; the simulator's memory watched.
//
//   headstation_sim_soak_bench [--seconds 180] [--interval 10] [--sim PATH] [--driver PATH]
//
// Starts the program headstation-sim (one station on loopback) as a process, writes a driver
// configuration naming the station and starts Quandrix on a pipe of its own as the DTM's driver host
// starts it (-qvmserver_, -qvmcfgfile_). A command client on that pipe connects the driver to the
// station ("Connect": network, bus parameters, online) and sends "GetLiveList" again as soon as its
// answer came. Every interval it prints the simulator's resident set (VmRSS) and the live lists
// answered so far; at the end the growth from the first sample to the last. Everything runs in a
// private folder (pipes, driver state) removed at the end. Not a test: the figures depend on the
// machine.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/ProcessCpu.h"
#include "tools/testsupport/StationFarmProcess.h"
#include "tools/testsupport/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t WaitMs = 5000;
constexpr const char* ServerName = "simsoak";

int Usage()
{
    std::fprintf(stderr, "usage: headstation_sim_soak_bench [--seconds S] [--interval S] [--sim PATH] [--driver PATH]\n");
    return 2;
}

// Sends a command and reads its reply; true when the reply starts with `expected`.
bool Command(win32::MessagePipe& pipe, const std::string& text, const std::string& expected)
{
    std::string reply;
    if (pipe.write(text, WaitMs) != win32::ERROR_SUCCESS || pipe.readMessage(reply, WaitMs) != win32::ERROR_SUCCESS) {
        std::fprintf(stderr, "headstation_sim_soak_bench: %s: no answer\n", text.c_str());
        return false;
    }
    reply.resize(std::min(reply.size(), reply.find('\0')));
    if (reply.rfind(expected, 0) != 0) {
        std::fprintf(stderr, "headstation_sim_soak_bench: %s: answered \"%s\"\n", text.c_str(), reply.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
try {
    unsigned seconds = 180;
    unsigned interval = 10;
    std::string simPath = HEADSTATION_SIM_PATH;
    std::string driverPath = QUANDRIX_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--seconds")
            seconds = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--interval")
            interval = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--sim")
            simPath = value;
        else if (option == "--driver")
            driverPath = value;
        else
            return Usage();
    }
    if (seconds == 0 || interval == 0 || interval > seconds)
        return Usage();

    // Removed with everything in it however the bench ends.
    const testsupport::TempDir work;
    const fs::path pipes = work.path() / "pipes";
    std::error_code error;
    fs::create_directory(pipes, error);
    fs::permissions(pipes, fs::perms::owner_all, error);
    setenv("ZANDROLIX_PIPE_DIR", pipes.c_str(), 1);

    std::printf("load average at start: %s\n", testsupport::LoadAverage().c_str());
    testsupport::StationFarmProcess sim;
    if (!sim.Start(simPath, 1, "xwkip")) {
        std::fprintf(stderr, "headstation_sim_soak_bench: the simulator did not start (%s)\n", simPath.c_str());
        return 1;
    }

    quandrix::StorageNode config;
    config.SetValue("IpNr", "127.0.0.1");
    config.SetIntValue("PortNr", sim.Ports().front());
    config.SetIntValue("UsePassword", 0);
    config.SetIntValue("Networknr", 0);
    const fs::path configFile = work.path() / "Driver.cfg";
    if (quandrix::SaveDriverConfig(config, configFile) != 0) {
        std::fprintf(stderr, "headstation_sim_soak_bench: the driver's configuration cannot be written\n");
        return 1;
    }
    // The driver's log lines (its standard error) would drown the figures.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    win32::Process driver;
    win32::Process::Options options;
    options.environment = {"XDG_STATE_HOME=" + (work.path() / "state").string()};
    options.standardError = quiet;
    const std::uint32_t started = win32::Process::start(
        {driverPath, std::string("-qvmserver_") + ServerName, "-qvmcfgfile_\"" + configFile.string() + "\""}, driver, options);
    close(quiet);
    if (started != win32::ERROR_SUCCESS) {
        std::fprintf(stderr, "headstation_sim_soak_bench: %s did not start\n", driverPath.c_str());
        return 1;
    }

    win32::MessagePipe pipe;
    const std::string pipeName = std::string("\\\\.\\pipe\\QVM_TRACE_SERVER_") + ServerName;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (win32::MessagePipe::open(pipeName, pipe, WaitMs) != win32::ERROR_SUCCESS) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "headstation_sim_soak_bench: the driver's pipe does not open\n");
            driver.terminate();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool ok = Command(pipe, "SetClientRole \"VozaDUD\"", "#SetClientRole ok") && Command(pipe, "Connect", "#Connect ok");
    if (ok) {
        std::printf("%s serving %s, live lists asked for %u s, RSS every %u s\n", simPath.c_str(), driverPath.c_str(),
                    seconds, interval);
        std::printf("%6s %12s %14s\n", "s", "RSS MiB", "live lists");
        std::fflush(stdout);
    }

    const auto start = Clock::now();
    auto nextSample = start;
    unsigned long long answered = 0;
    double first = -1;
    double last = -1;
    while (ok) {
        const auto now = Clock::now();
        if (now >= nextSample) {
            const double mib = testsupport::ResidentMiB(sim.Pid());
            if (mib < 0) {
                std::fprintf(stderr, "headstation_sim_soak_bench: the simulator ended early\n");
                ok = false;
                break;
            }
            const double elapsed = std::chrono::duration<double>(now - start).count();
            std::printf("%6.0f %12.1f %14llu\n", elapsed, mib, answered);
            std::fflush(stdout);
            if (first < 0)
                first = mib;
            last = mib;
            if (elapsed >= seconds)
                break;
            nextSample += std::chrono::seconds(interval);
        }
        ok = Command(pipe, "GetLiveList", "#GetLiveList ok");
        answered += ok ? 1 : 0;
    }
    if (ok) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("simulator RSS %.1f MiB at the start, %.1f MiB after %.0f s: %+.1f MiB; %.0f live lists a second\n",
                    first, last, elapsed, last - first, static_cast<double>(answered) / elapsed);
    }
    std::printf("load average at end: %s\n", testsupport::LoadAverage().c_str());

    // Without its command client the driver ends by itself.
    pipe.close();
    if (driver.wait(10000) != win32::WAIT_OBJECT_0)
        driver.terminate();
    sim.Stop();
    return ok ? 0 : 1;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "headstation_sim_soak_bench: %s\n", failure.what()); // the private folder could not be made
    return 1;
}
