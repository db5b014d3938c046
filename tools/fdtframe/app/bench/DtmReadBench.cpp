// fdtframe_dtm_read_bench: a DP-V1 read as a frame application makes it, through the DTM Osmarel
// (libOsmarel.so installed, registered and created as fdtframe-app does it, the frame's
// IFdtCommunication requests on the DTM's channel), the DTM's pipe, the driver host QVM.exe and the
// driver Quandrix to the simulated head station on loopback; beside it, in the same run and against
// the same station and slave record, the read straight through the driver's own pipe (the command the
// DTM sends, from a pipe client of its own). The two paths take turns in blocks, so both see the same
// load of the machine.
//
//   fdtframe_dtm_read_bench [reads, default 3000] [idle seconds, default 20]
//
// Prints the median and the 99th percentile of each path in microseconds (warm-up reads left out) and
// the ratios of the medians and of the 99th percentiles. Then, with the DTM still online and no
// request, the processor time of each process of the chain over the idle seconds in per cent of one
// core: this program (the frame with the DTM, and the simulated station), QVM.exe and its Quandrix,
// and the direct path's Quandrix. Not a test: the figures depend on the machine. Everything runs in a
// private folder (pipes, registry store, DTM log, driver state) removed at the end; the programs'
// own output goes to a log file there, kept when a step fails.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/com/Apartment.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/ProcessCpu.h"

#include "BuiltPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int DefaultReads = 3000;
constexpr int Block = 50;           // reads of one path before the other takes its turn
constexpr std::uint32_t WaitMs = 5000;
constexpr int SlaveAddress = 5;
constexpr int Slot = 0;
constexpr int Index = 1;
constexpr std::size_t RecordBytes = 16;
constexpr std::uint8_t RecordByte = 0x5A;
// The driver of the direct path serves its own pipe, apart from the one the driver host starts.
constexpr const char* DirectServer = "benchdirect";
// The length the DTM asks for in every read it sends to the driver.
constexpr int ReadLength = 254;

// Where the messages of the benchmark itself go while standard error is the programs' log file.
int messages = STDERR_FILENO;

void say(const std::string& text)
{
    const std::string line = "fdtframe_dtm_read_bench: " + text + "\n";
    [[maybe_unused]] const ssize_t written = ::write(messages, line.data(), line.size());
}

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Spread {
    double median = 0;
    double p99 = 0;
};

Spread spreadOf(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const std::size_t last = samples.size() - 1;
    return {samples[last / 2], samples[std::min(last, samples.size() * 99 / 100)]};
}

// The record's bytes as the DTM and the driver write them: upper-case hex.
std::string recordHex()
{
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", RecordByte);
    std::string hex;
    for (std::size_t i = 0; i < RecordBytes; ++i)
        hex += pair;
    return hex;
}

// A private folder for everything the run creates; removed at the end unless a step failed.
class Workspace {
public:
    bool create()
    {
        std::string pattern = (fs::temp_directory_path() / "fdtframe-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        root_ = pattern;
        std::error_code error;
        fs::create_directories(root_ / "pipes", error);
        fs::permissions(root_ / "pipes", fs::perms::owner_all, error);
        setenv("ZANDROLIX_PIPE_DIR", (root_ / "pipes").c_str(), 1);
        setenv("ZANDROLIX_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        return !error;
    }
    // Standard error (also of the programs the run starts) into the log file; the benchmark's own
    // messages keep the terminal.
    void captureOutput()
    {
        messages = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int log = open(logFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (messages < 0 || log < 0) {
            messages = STDERR_FILENO;
            return;
        }
        dup2(log, STDERR_FILENO);
        close(log);
    }
    void keep() { keep_ = true; }
    ~Workspace()
    {
        std::error_code error;
        if (keep_)
            say("the run's files are kept in " + root_.string() + " (programs' output: " + logFile().string() + ")");
        else if (!root_.empty())
            fs::remove_all(root_, error);
    }
    const fs::path& root() const { return root_; }
    fs::path logFile() const { return root_ / "programs.log"; }

private:
    fs::path root_;
    bool keep_ = false;
};

// The driver's interface used directly: Quandrix started on a pipe of its own, a command client that
// connects it to the station and opens a DP-V1 connection to the slave, then reads the record.
class DirectDriver {
public:
    ~DirectDriver()
    {
        // Without its client the driver ends by itself.
        pipe_.close();
        if (process_.wait(WaitMs) != win32::WAIT_OBJECT_0)
            process_.terminate();
    }

    bool start(const fs::path& folder, int stationPort)
    {
        quandrix::StorageNode config;
        config.SetValue("IpNr", "127.0.0.1");
        config.SetIntValue("PortNr", stationPort);
        config.SetIntValue("UsePassword", 0);
        config.SetIntValue("Networknr", 1);
        const fs::path configFile = folder / "Direct.cfg";
        if (quandrix::SaveDriverConfig(config, configFile) != 0)
            return failed("the driver's configuration cannot be written");
        if (win32::Process::start({ZX_QUANDRIX, std::string("-qvmserver_") + DirectServer,
                                   "-qvmcfgfile_\"" + configFile.string() + "\""},
                                  process_) != win32::ERROR_SUCCESS)
            return failed("Quandrix cannot be started");
        const std::string name = std::string("\\\\.\\pipe\\QVM_TRACE_SERVER_") + DirectServer;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (win32::MessagePipe::open(name, pipe_, WaitMs) != win32::ERROR_SUCCESS) {
            if (Clock::now() > deadline)
                return failed("the driver's pipe does not open");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string reply;
        if (!command("SetClientRole \"VozaDUD\"", "#SetClientRole ok", reply) || !command("Connect", "#Connect ok", reply) ||
            !command("C2Initiate 0," + std::to_string(SlaveAddress), "#C2Initiate+ ", reply))
            return false;
        // "#C2Initiate+ <cref>,<value>"
        const std::string cref = reply.substr(13, reply.find(',') - 13);
        read_ = "C2ReadReq " + cref + "," + std::to_string(Slot) + "," + std::to_string(Index) + "," +
                std::to_string(ReadLength);
        return true;
    }

    // One read of the record; the driver's answer must carry its bytes.
    bool read()
    {
        std::string reply;
        return command(read_, "#C2ReadReq+ ", reply) && reply.find(recordHex()) != std::string::npos;
    }

private:
    bool failed(const std::string& why)
    {
        say("direct driver: " + why);
        return false;
    }

    // Sends a command and reads replies until the one that starts with `expected` (other replies of
    // the command come first, as "#C2InitiateCref" before "#C2Initiate+").
    bool command(const std::string& text, const std::string& expected, std::string& reply)
    {
        if (pipe_.write(text, WaitMs) != win32::ERROR_SUCCESS)
            return failed(text + ": cannot be sent");
        // Every reply to the command starts with "#" and its word.
        const std::string_view word = std::string_view(text).substr(0, text.find(' '));
        for (int replies = 0; replies < 4; ++replies) {
            if (pipe_.readMessage(reply, WaitMs) != win32::ERROR_SUCCESS)
                return failed(text + ": no answer");
            reply.resize(std::min(reply.size(), reply.find('\0')));
            if (reply.rfind(expected, 0) == 0)
                return true;
            if (reply.empty() || reply.front() != '#' || std::string_view(reply).substr(1, word.size()) != word)
                return failed(text + ": answered \"" + reply + "\"");
        }
        return failed(text + ": answered \"" + reply + "\"");
    }

    win32::Process process_;
    win32::MessagePipe pipe_;
    std::string read_;
};

// The frame's side: the DTM installed, created, given its environment and communication as the frame
// program does, and a DP-V1 connection to the slave through its channel.
class FramePath {
public:
    FramePath()
        : core_(fs::path(ZX_DOCUMENT_SCHEMAS).u16string(), [](const std::string& step) {
              if (step.find(": failed") != std::string::npos)
                  say("frame: " + step);
          })
    {
    }
    ~FramePath()
    {
        core_.disconnectSlave();
        core_.release();
    }

    bool start(const fs::path& folder, int stationPort)
    {
        fdtframe::app::Installation installation;
        installation.folder = folder / "install";
        installation.library = ZX_OSMAREL;
        installation.satellite = ZX_FDT_SATELLITE;
        installation.settings = ZX_OSMAREL_SETTINGS;
        installation.hostFolder = ZX_QVM_HOST_DIR;
        installation.driverProgram = ZX_QUANDRIX;
        installation.stationAddress = "127.0.0.1";
        installation.stationPort = stationPort;
        return core_.install(installation) && core_.start({}) && core_.setCommunication() &&
               core_.connectSlave(SlaveAddress);
    }

    bool read()
    {
        std::string bytes;
        return core_.readRecord(Slot, Index, bytes, true) && bytes == recordHex();
    }

private:
    fdtframe::app::FrameAppCore core_;
};

// The chain's processes while nothing is asked of them: this one, its children (QVM.exe and the
// direct path's Quandrix) and their children (QVM.exe's Quandrix).
void printIdleChain(int seconds)
{
    struct Watched {
        std::string name;
        pid_t pid;
        double before;
    };
    std::vector<Watched> watched{{"fdtframe_dtm_read_bench (frame, DTM, station)", getpid(), 0}};
    for (const auto& child : testsupport::ChildProcesses(getpid())) {
        watched.push_back({child.name + " (started by the " + (child.name == "QVM.exe" ? "DTM)" : "benchmark)"), child.pid, 0});
        for (const auto& grandchild : testsupport::ChildProcesses(child.pid))
            watched.push_back({grandchild.name + " (started by " + child.name + ")", grandchild.pid, 0});
    }
    for (Watched& process : watched)
        process.before = testsupport::ProcessCpuSeconds(process.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("idle chain (DTM online, no requests) over %d s, per cent of one core:\n", seconds);
    for (const Watched& process : watched)
        std::printf("  %-52s %6.2f %%\n", process.name.c_str(),
                    100.0 * (testsupport::ProcessCpuSeconds(process.pid) - process.before) / elapsed);
}

void printRow(const char* path, const Spread& spread, std::size_t reads)
{
    std::printf("%-44s %10.1f %10.1f %8zu\n", path, spread.median, spread.p99, reads);
}

} // namespace

int main(int argc, char** argv)
{
    int reads = DefaultReads;
    int idleSeconds = 20;
    if (argc > 3 || (argc >= 2 && (reads = std::atoi(argv[1])) < 10) || (argc == 3 && (idleSeconds = std::atoi(argv[2])) < 0)) {
        std::fputs("usage: fdtframe_dtm_read_bench [reads, at least 10; default 3000] [idle seconds, default 20]\n", stderr);
        return 2;
    }
    std::printf("load average at start: %s\n", testsupport::LoadAverage().c_str());
    const int warmUp = std::max(Block, reads / 10);

    Workspace workspace;
    if (!workspace.create()) {
        say("no private folder can be made");
        return 1;
    }
    workspace.captureOutput();
    com::ApartmentScope apartment;
    headstation::XwkipServer station;
    if (FAILED(apartment.result()) || !station.start()) {
        say("no apartment or no simulated head station");
        workspace.keep();
        return 1;
    }
    headstation::ProfibusMaster master(station);
    // A long run keeps no record of the requests: the station only counts them.
    station.receivedRecord().setEnabled(false);
    master.fdlTelegramRecord().setEnabled(false);
    headstation::SimSlave slave;
    slave.records[{Slot, Index}] = {std::vector<std::uint8_t>(RecordBytes, RecordByte), false};
    master.addSlave(SlaveAddress, slave);

    std::vector<double> direct, frame;
    bool ok = false;
    {
        DirectDriver driver;
        FramePath path;
        if (driver.start(workspace.root(), station.port()) && path.start(workspace.root(), station.port())) {
            // One path's turn: a block of reads, timed once the warm-up is over.
            const auto turn = [](auto& path, std::vector<double>& samples, bool timed) {
                for (int i = 0; i < Block; ++i) {
                    const auto start = Clock::now();
                    if (!path.read())
                        return false;
                    if (timed)
                        samples.push_back(microsSince(start));
                }
                return true;
            };
            ok = true;
            for (int done = 0; ok && done < warmUp + reads; done += Block)
                ok = turn(driver, direct, done >= warmUp) && turn(path, frame, done >= warmUp);
            if (!ok)
                say("a read failed");
            else if (idleSeconds > 0)
                printIdleChain(idleSeconds);
        }
    }
    if (!ok || direct.empty() || frame.empty()) {
        workspace.keep();
        return 1;
    }
    // The station must have answered every read of both paths itself (no read answered on the way).
    const std::size_t answered = station.requestCount(headstation::kCmdC2Read);

    const Spread d = spreadOf(direct), f = spreadOf(frame);
    std::printf("DP-V1 read of slot %d index %d (%zu bytes) of slave %d; %d warm-up reads per path left out\n", Slot,
                Index, RecordBytes, SlaveAddress, warmUp);
    std::printf("%-44s %10s %10s %8s\n", "path", "median us", "p99 us", "reads");
    printRow("driver alone: pipe -> Quandrix -> station", d, direct.size());
    printRow("frame -> DTM -> pipe -> QVM.exe -> Quandrix", f, frame.size());
    std::printf("ratio of the medians (frame path / driver alone): %.2f\n", f.median / d.median);
    std::printf("ratio of the 99th percentiles (frame path / driver alone): %.2f\n", f.p99 / d.p99);
    std::printf("reads the station answered: %zu\n", answered);
    // A path that slows down as the run goes on shows it here.
    const auto halves = [](const std::vector<double>& samples) {
        const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        return std::pair{spreadOf({samples.begin(), middle}).median, spreadOf({middle, samples.end()}).median};
    };
    const auto [directFirst, directSecond] = halves(direct);
    const auto [frameFirst, frameSecond] = halves(frame);
    std::printf("medians of the first and second half: driver alone %.1f / %.1f us, frame path %.1f / %.1f us\n",
                directFirst, directSecond, frameFirst, frameSecond);
    std::printf("load average at the end: %s\n", testsupport::LoadAverage().c_str());
    return 0;
}
