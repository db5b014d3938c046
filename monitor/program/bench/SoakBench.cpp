// ferrovane_soak_bench: the monitor program left running against a plant of simulated head stations,
// its memory watched.
//
//   ferrovane_soak_bench [--stations 1000] [--minutes 10] [--warmup 3] [--interval 30]
//                        [--program PATH] [--sim PATH]
//
// Starts one simulator process with the HTTP data servers of all stations (loopback), writes a
// config.ini naming them into a private settings folder and runs the program Ferrovane with its main
// window shown on the offscreen platform, as a user leaves it open. Every interval it prints the
// program's resident set (VmRSS); at the end the resident set when the warm-up ended and at the end,
// the growth in between and its rate per minute (least squares over the samples after the warm-up),
// and the peak. Then it asks the program to close (SIGTERM) and stops the simulator.
// Not a test: the figures depend on the machine.
#include "monitor/base/PasswordEncoding.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/ProcessCpu.h"
#include "tools/testsupport/StationFarmProcess.h"
#include "tools/testsupport/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// config.ini with one entry per station: the simulator's user "admin" and password "secret".
bool WriteConfig(const fs::path& file, const std::vector<std::uint16_t>& ports)
{
    const std::string stored = monitor::EncodeStoredPassword("secret", true).value_or("");
    std::ofstream out(file, std::ios::binary);
    out << "[RemoteHosts]\r\n";
    for (std::size_t n = 0; n < ports.size(); ++n)
        out << "Host" << n << "=127.0.0.1\r\nPort" << n << "=" << ports[n] << "\r\nUser" << n << "=admin\r\nPass" << n
            << "=" << stored << "\r\n";
    return static_cast<bool>(out.flush());
}

struct Sample {
    double minutes;
    double mib;
};

// The slope of the least-squares line through the samples, in MiB per minute.
double Slope(const std::vector<Sample>& samples)
{
    if (samples.size() < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& s : samples) {
        sx += s.minutes;
        sy += s.mib;
        sxx += s.minutes * s.minutes;
        sxy += s.minutes * s.mib;
    }
    const double n = static_cast<double>(samples.size());
    const double denominator = n * sxx - sx * sx;
    return denominator != 0 ? (n * sxy - sx * sy) / denominator : 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: ferrovane_soak_bench [--stations N] [--minutes M] [--warmup M] [--interval S] "
                         "[--program PATH] [--sim PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
try {
    unsigned stations = 1000;
    double minutes = 10;
    double warmup = 3;
    unsigned interval = 30;
    std::string program = FERROVANE_PATH;
    std::string simPath = HEADSTATION_SIM_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--stations")
            stations = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--minutes")
            minutes = std::strtod(value.c_str(), nullptr);
        else if (option == "--warmup")
            warmup = std::strtod(value.c_str(), nullptr);
        else if (option == "--interval")
            interval = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--program")
            program = value;
        else if (option == "--sim")
            simPath = value;
        else
            return Usage();
    }
    if (stations == 0 || stations > 1000 || minutes <= 0 || warmup < 0 || warmup >= minutes || interval == 0)
        return Usage();

    // A thousand connections need more descriptors than the usual soft limit (the program inherits it).
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // Removed with everything in it however the bench ends.
    const testsupport::TempDir work;
    const fs::path pipes = work.path() / "pipes";
    const fs::path settings = work.path() / "config" / "veldquarn" / "Ferrovane";
    std::error_code error;
    fs::create_directories(settings, error);
    if (error || mkdir(pipes.c_str(), 0700) != 0) {
        std::fprintf(stderr, "ferrovane_soak_bench: cannot create the folders under %s\n", work.path().c_str());
        return 1;
    }

    std::printf("load average at start: %s\n", testsupport::LoadAverage().c_str());
    testsupport::StationFarmProcess sim;
    if (!sim.Start(simPath, stations)) {
        std::fprintf(stderr, "ferrovane_soak_bench: the simulator did not start (%s)\n", simPath.c_str());
        return 1;
    }
    if (!WriteConfig(settings / "config.ini", sim.Ports())) {
        std::fprintf(stderr, "ferrovane_soak_bench: config.ini could not be written\n");
        return 1;
    }

    win32::Process monitor;
    win32::Process::Options options;
    options.environment = {"QT_QPA_PLATFORM=offscreen", "ZANDROLIX_PIPE_DIR=" + pipes.string(),
                           "XDG_CONFIG_HOME=" + (work.path() / "config").string(),
                           "XDG_STATE_HOME=" + (work.path() / "state").string()};
    if (win32::Process::start({program}, monitor, options) != 0) {
        std::fprintf(stderr, "ferrovane_soak_bench: %s did not start\n", program.c_str());
        return 1;
    }
    std::printf("%s watching %u simulated head stations for %.1f minutes (warm-up %.1f), RSS every %u s\n",
                program.c_str(), stations, minutes, warmup, interval);
    std::fflush(stdout);

    std::vector<Sample> samples;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
    bool ended = false;
    for (unsigned step = 1;; ++step) {
        const auto at = start + std::chrono::seconds(static_cast<long long>(step) * interval);
        if (at > end)
            break;
        std::this_thread::sleep_until(at);
        const double mib = testsupport::ResidentMiB(monitor.id());
        if (mib < 0 || monitor.wait(0) == win32::WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        const double elapsed = std::chrono::duration<double, std::ratio<60>>(Clock::now() - start).count();
        samples.push_back({elapsed, mib});
        std::printf("%6.1f min  RSS %7.1f MiB\n", elapsed, mib);
        std::fflush(stdout);
    }

    if (ended) {
        std::fprintf(stderr, "ferrovane_soak_bench: the program ended early (exit code %u)\n", monitor.exitCode());
    } else {
        std::vector<Sample> after;
        double peak = 0;
        for (const Sample& s : samples) {
            peak = std::max(peak, s.mib);
            if (s.minutes >= warmup)
                after.push_back(s);
        }
        if (after.size() >= 2) {
            const double span = after.back().minutes - after.front().minutes;
            std::printf("after the warm-up: RSS %.1f MiB at %.1f min, %.1f MiB at %.1f min: %+.1f MiB, "
                        "%+.3f MiB/min (least squares), about %+.0f MiB an hour\n",
                        after.front().mib, after.front().minutes, after.back().mib, after.back().minutes,
                        after.back().mib - after.front().mib, Slope(after), Slope(after) * 60);
            std::printf("peak RSS %.1f MiB; %.1f minutes measured after the warm-up\n", peak, span);
        } else {
            std::printf("too few samples after the warm-up for a growth figure\n");
        }
    }
    std::printf("load average at end: %s\n", testsupport::LoadAverage().c_str());

    // The program takes SIGTERM as a close request: it saves its settings and ends.
    if (monitor.wait(0) != win32::WAIT_OBJECT_0) {
        kill(monitor.id(), SIGTERM);
        if (monitor.wait(30000) != win32::WAIT_OBJECT_0)
            monitor.terminate();
        monitor.wait(5000);
    }
    sim.Stop();
    return ended ? 1 : 0;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "ferrovane_soak_bench: %s\n", failure.what()); // the private folder could not be made
    return 1;
}
