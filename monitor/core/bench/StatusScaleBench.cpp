// monitor_status_bench: the status engine watching a plant of simulated head stations.
//
//   monitor_status_bench [--stations 1000] [--seconds 60] [--sim PATH]
//
// Starts one simulator process with the HTTP data servers of all stations, adds every station to a
// device handler, waits until all are connected and then measures for the given time, with the
// handler's 100 ms sweep and a reader that takes the global and every device's snapshot each 250 ms
// as the main window does. It prints the CPU time of the status engine in per cent of one core (the
// process less this program's own sampling thread), the peak resident set, and the age of a
// station's status: the time since its polling thread last stored an answer, and since it last
// completed a cycle, sampled for every station every 250 ms (to within the 50 ms sampling step).
//
// Then the floor: the requests of one polling cycle, recorded beforehand through a relay in front of
// one station, are sent by a minimal poller (FloorPoller.h) over one connection per station to the
// same simulator at the exchange rate the engine reached, for the same time. It prints the floor's
// CPU time and the engine's as a ratio of it.
#include "FloorPoller.h"
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "tools/testsupport/ProcessCpu.h"
#include "tools/testsupport/StationFarmProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The process's CPU time, split into user and kernel time, and its context switches.
struct ProcessUsage {
    double user = 0;
    double system = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    double total() const { return user + system; }
};

ProcessUsage processUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

double percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

int usage()
{
    std::fprintf(stderr, "usage: monitor_status_bench [--stations N] [--seconds S] [--sim PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned stations = 1000;
    unsigned seconds = 60;
    std::string simPath = HEADSTATION_SIM_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (option == "--stations")
            stations = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--seconds")
            seconds = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--sim")
            simPath = value;
        else
            return usage();
    }
    if (stations == 0 || stations > monitor::DeviceTableSize || seconds == 0)
        return usage();

    // A thousand connections and wakers need more descriptors than the usual soft limit.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    std::printf("load average at start: %s\n", testsupport::LoadAverage().c_str());
    testsupport::StationFarmProcess sim;
    if (!sim.Start(simPath, stations)) {
        std::fprintf(stderr, "monitor_status_bench: the simulator did not start (%s)\n", simPath.c_str());
        return 1;
    }

    monitor::HandlerSettings settings;
    const auto stationConfig = [](std::uint16_t port) {
        monitor::ZanDrolixConfigStruct config;
        config.address = "127.0.0.1";
        config.port = port;
        config.userName = "admin";
        config.password = "secret";
        return config;
    };

    // One cycle's requests, as the engine sends them once it knows the station (its second cycle).
    std::vector<std::string> cycleRequests;
    {
        floorpoll::Relay relay(sim.Ports()[0]);
        auto recorder = std::make_unique<monitor::ZDHandler>(&settings, monitor::HttpClientName);
        recorder->AddDevice(stationConfig(relay.port()), false);
        const auto waitCycles = [&](std::uint32_t cycles) {
            const auto limit = Clock::now() + 60s;
            while (recorder->GetCompletedCycles(0) < cycles && Clock::now() < limit)
                std::this_thread::sleep_for(5ms);
            return recorder->GetCompletedCycles(0) >= cycles;
        };
        if (relay.port() != 0 && waitCycles(1)) {
            relay.setRecording(true);
            if (waitCycles(2))
                cycleRequests = relay.requests();
            relay.setRecording(false);
        }
        recorder.reset();
    }
    if (cycleRequests.empty()) {
        std::fprintf(stderr, "monitor_status_bench: no polling cycle could be recorded for the floor\n");
        return 1;
    }
    std::printf("one polling cycle: %zu HTTP exchanges\n", cycleRequests.size());

    auto handler = std::make_unique<monitor::ZDHandler>(&settings, monitor::HttpClientName);
    for (unsigned i = 0; i < stations; ++i)
        handler->AddDevice(stationConfig(sim.Ports()[i]), false);
    const auto connectStart = Clock::now();
    for (;;) {
        unsigned cycled = 0;
        for (unsigned i = 0; i < stations; ++i)
            cycled += handler->GetCompletedCycles(static_cast<int>(i)) > 0 ? 1 : 0;
        if (cycled == stations)
            break;
        if (Clock::now() - connectStart > 120s) {
            std::fprintf(stderr, "monitor_status_bench: only %u of %u stations completed a cycle\n", cycled, stations);
            handler.reset();
                return 1;
        }
        std::this_thread::sleep_for(100ms);
    }
    std::printf("all %u stations completed a first cycle after %.1f s\n", stations,
                std::chrono::duration<double>(Clock::now() - connectStart).count());

    // Measurement.
    std::vector<std::uint32_t> steps(stations), cycles(stations);
    std::vector<Clock::time_point> stepAt(stations, Clock::now()), cycleAt(stations, Clock::now());
    for (unsigned i = 0; i < stations; ++i) {
        steps[i] = handler->GetSuccessfulSteps(static_cast<int>(i));
        cycles[i] = handler->GetCompletedCycles(static_cast<int>(i));
    }
    const std::uint64_t stepsBefore = [&] {
        std::uint64_t sum = 0;
        for (auto s : steps)
            sum += s;
        return sum;
    }();
    const std::uint64_t cyclesBefore = [&] {
        std::uint64_t sum = 0;
        for (auto c : cycles)
            sum += c;
        return sum;
    }();

    std::vector<double> stepAges, cycleAges, cycleTimes;
    std::vector<bool> cycleSeen(stations, false); // a cycle ended since the measurement began
    double samplerCpu = 0;
    const ProcessUsage processStart = processUsage();
    const double simStart = testsupport::ProcessCpuSeconds(sim.Pid());
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    auto nextRead = start + 250ms;
    unsigned reads = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        const double before = threadCpuSeconds();
        const auto now = Clock::now();
        for (unsigned i = 0; i < stations; ++i) {
            const std::uint32_t s = handler->GetSuccessfulSteps(static_cast<int>(i));
            const std::uint32_t c = handler->GetCompletedCycles(static_cast<int>(i));
            if (s != steps[i]) {
                steps[i] = s;
                stepAt[i] = now;
            }
            if (c != cycles[i]) {
                if (c == cycles[i] + 1 && cycleSeen[i])
                    cycleTimes.push_back(std::chrono::duration<double, std::milli>(now - cycleAt[i]).count());
                cycles[i] = c;
                cycleAt[i] = now;
                cycleSeen[i] = true;
            }
        }
        const bool read = now >= nextRead;
        if (read) {
            for (unsigned i = 0; i < stations; ++i) {
                stepAges.push_back(std::chrono::duration<double, std::milli>(now - stepAt[i]).count());
                cycleAges.push_back(std::chrono::duration<double, std::milli>(now - cycleAt[i]).count());
            }
        }
        samplerCpu += threadCpuSeconds() - before;
        // The main window's 250 ms tick is work of the status engine: it counts.
        if (read) {
            handler->GetGlobalSnapshot();
            for (unsigned i = 0; i < stations; ++i)
                handler->GetDeviceSnapshot(static_cast<int>(i), nullptr);
            nextRead += 250ms;
            ++reads;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const ProcessUsage processEnd = processUsage();
    const double engineCpu = processEnd.total() - processStart.total() - samplerCpu;
    const double simCpu = testsupport::ProcessCpuSeconds(sim.Pid()) - simStart;

    std::uint64_t stepsAfter = 0, cyclesAfter = 0;
    unsigned connected = 0;
    std::uint64_t failed = 0;
    for (unsigned i = 0; i < stations; ++i) {
        stepsAfter += handler->GetSuccessfulSteps(static_cast<int>(i));
        cyclesAfter += handler->GetCompletedCycles(static_cast<int>(i));
        failed += handler->GetFailedSteps(static_cast<int>(i));
        connected += handler->IsConnected(static_cast<int>(i)) ? 1 : 0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("stations: %u, connected at the end: %u, measured: %.1f s, snapshot reads: %u\n", stations, connected,
                elapsed, reads);
    std::printf("poll steps: %.0f per second, cycles: %.1f per second (%.2f s per station and cycle), failed steps: %llu\n",
                static_cast<double>(stepsAfter - stepsBefore) / elapsed,
                static_cast<double>(cyclesAfter - cyclesBefore) / elapsed,
                cyclesAfter > cyclesBefore
                    ? elapsed * stations / static_cast<double>(cyclesAfter - cyclesBefore)
                    : 0.0,
                static_cast<unsigned long long>(failed));
    std::printf("CPU of the status engine: %.1f %% of one core (sampling thread excluded: %.2f s)\n",
                100.0 * engineCpu / elapsed, samplerCpu);
    const double stepCount = stepsAfter > stepsBefore ? static_cast<double>(stepsAfter - stepsBefore) : 1.0;
    std::printf("  of the whole process: user %.1f %%, kernel %.1f %%; context switches per poll step: %.2f "
                "voluntary, %.2f involuntary\n",
                100.0 * (processEnd.user - processStart.user) / elapsed,
                100.0 * (processEnd.system - processStart.system) / elapsed,
                static_cast<double>(processEnd.voluntarySwitches - processStart.voluntarySwitches) / stepCount,
                static_cast<double>(processEnd.involuntarySwitches - processStart.involuntarySwitches) / stepCount);
    std::printf("CPU of the simulator process: %.1f %% of one core\n", 100.0 * simCpu / elapsed);
    std::printf("peak RSS of the monitor process: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("age of a station's newest answer: median %.0f ms, p99 %.0f ms\n", percentile(stepAges, 0.5),
                percentile(stepAges, 0.99));
    std::printf("age of a station's last completed cycle: median %.0f ms, p99 %.0f ms\n", percentile(cycleAges, 0.5),
                percentile(cycleAges, 0.99));
    std::printf("time a station takes for one cycle: median %.0f ms, p99 %.0f ms (%zu cycles)\n",
                percentile(cycleTimes, 0.5), percentile(cycleTimes, 0.99), cycleTimes.size());
    std::printf("load average at the end: %s\n", testsupport::LoadAverage().c_str());

    const auto stopStart = Clock::now();
    handler.reset();
    std::printf("handler with %u devices destroyed in %.2f s\n", stations,
                std::chrono::duration<double>(Clock::now() - stopStart).count());

    // The floor at the engine's exchange rate: each station one exchange per (cycle time / exchanges).
    const double cyclesPerSecond = static_cast<double>(cyclesAfter - cyclesBefore) / elapsed;
    if (cyclesPerSecond > 0) {
        const double exchangesPerSecond = cyclesPerSecond * static_cast<double>(cycleRequests.size());
        const auto period = std::chrono::microseconds(static_cast<long long>(1e6 * stations / exchangesPerSecond));
        const floorpoll::FloorResult floor = floorpoll::RunFloor(sim.Ports(), cycleRequests, period, seconds);
        const double floorPercent = 100.0 * floor.cpuSeconds / floor.elapsed;
        const double enginePercent = 100.0 * engineCpu / elapsed;
        std::printf("floor poller: %.0f exchanges per second (the engine: about %.0f), failures: %llu\n",
                    static_cast<double>(floor.exchanges) / floor.elapsed, exchangesPerSecond,
                    static_cast<unsigned long long>(floor.failures));
        std::printf("CPU of the floor poller: %.1f %% of one core\n", floorPercent);
        std::printf("status engine / floor: %.2f\n", floorPercent > 0 ? enginePercent / floorPercent : 0.0);
        std::printf("load average after the floor: %s\n", testsupport::LoadAverage().c_str());
    }
    sim.Stop();
    return 0;
}
