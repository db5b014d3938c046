// quandrix_c2read_bench: the round trip of one DP-V1 read through the whole driver (pipe client ->
// Quandrix -> simulated head station -> Quandrix -> pipe client), measured beside the two transports it
// is made of: one raw sequenced-packet message and one loopback TCP message, each echoed once.
//
//   quandrix_c2read_bench [round trips, default 2000] [idle seconds, default 20]
//
// Prints the median and the 99th percentile of each in microseconds and the ratio of the driver's round
// trip to the sum of the two raw ones. Then, with its client and the head station still connected and
// no traffic, the driver's processor time over the idle seconds in per cent of one core (from /proc),
// with the machine's load. Not a test: the figures depend on the machine.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/ProcessCpu.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WaitMs = 5000;
// A C2ReadReq command is about this long; the raw messages carry as many bytes.
constexpr std::size_t MessageBytes = 24;

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures Summarise(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double fraction) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(micros.size())))];
    };
    return {at(0.5), at(0.99)};
}

double Micros(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

bool WaitReadable(int fd)
{
    pollfd entry {fd, POLLIN, 0};
    return poll(&entry, 1, WaitMs) == 1;
}

// Echoes every message (or chunk) it reads on fd until the peer closes.
void Echo(int fd)
{
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(fd))
            return;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0 || send(fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
            return;
    }
}

// Round trips of one message over a connected pair: fd is the client end, the echo serves the other.
std::vector<double> RawRoundTrips(int fd, int count, bool stream)
{
    const std::string message(MessageBytes, 'm');
    std::vector<double> micros;
    char buffer[4096];
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size()))
            break;
        std::size_t got = 0;
        while (got < message.size()) {
            if (!WaitReadable(fd))
                return micros;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return micros;
            got += static_cast<std::size_t>(n);
            if (!stream)
                break;
        }
        micros.push_back(Micros(start));
    }
    return micros;
}

std::vector<double> SeqPacketRoundTrips(int count)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0)
        return {};
    std::thread echo(Echo, pair[1]);
    auto micros = RawRoundTrips(pair[0], count, false);
    close(pair[0]);
    echo.join();
    close(pair[1]);
    return micros;
}

std::vector<double> TcpRoundTrips(int count)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return {};
    }
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        close(listener);
        return {};
    }
    const int server = accept(listener, nullptr, nullptr);
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::thread echo(Echo, server);
    auto micros = RawRoundTrips(client, count, true);
    close(client);
    echo.join();
    close(server);
    close(listener);
    return micros;
}

bool Expect(win32::MessagePipe& pipe, const std::string& command, const std::vector<std::string>& replies)
{
    if (pipe.write(command, WaitMs) != win32::ERROR_SUCCESS)
        return false;
    for (const std::string& expected : replies) {
        std::string reply;
        if (pipe.readMessage(reply, WaitMs) != win32::ERROR_SUCCESS || reply.substr(0, reply.find('\0')) != expected) {
            std::fprintf(stderr, "%s: expected \"%s\", got \"%s\"\n", command.c_str(), expected.c_str(), reply.c_str());
            return false;
        }
    }
    return true;
}

// The driver's processor time while it sits idle, in per cent of one core; -1 when it cannot be read.
double IdlePercent(pid_t driver, int seconds)
{
    const double before = testsupport::ProcessCpuSeconds(driver);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = testsupport::ProcessCpuSeconds(driver);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return before < 0 || after < 0 ? -1 : 100.0 * (after - before) / elapsed;
}

std::vector<double> DriverRoundTrips(int count, int warmUp, int idleSeconds, double& idlePercent)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("quandrix-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "pipes");
    fs::permissions(folder / "pipes", fs::perms::owner_all);
    setenv("ZANDROLIX_PIPE_DIR", (folder / "pipes").c_str(), 1);

    headstation::XwkipServer station;
    if (!station.start())
        return {};
    headstation::ProfibusMaster master(station);
    // A long run keeps no record of the requests.
    station.receivedRecord().setEnabled(false);
    master.fdlTelegramRecord().setEnabled(false);
    headstation::SimSlave slave;
    slave.records[{0, 1}] = {std::vector<std::uint8_t>(16, 0x5A), false};
    master.addSlave(5, slave);

    quandrix::StorageNode config;
    config.SetValue("IpNr", "127.0.0.1");
    config.SetIntValue("PortNr", station.port());
    config.SetIntValue("UsePassword", 0);
    config.SetIntValue("Networknr", 0);
    quandrix::SaveDriverConfig(config, folder / "Driver.cfg");

    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "Quandrix";
    win32::Process driver;
    std::vector<double> micros;
    // The driver's log lines (its standard error) would drown the figures.
    const int savedError = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    const std::uint32_t started = win32::Process::start({program.string(), "-qvmserver_bench", "-qvmcfgfile_\"" + (folder / "Driver.cfg").string() + "\""},
                              driver, {{}, {"XDG_STATE_HOME=" + (folder / "state").string()}});
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(quiet);
    if (started != win32::ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return {};
    }
    win32::MessagePipe pipe;
    std::uint32_t opened = win32::ERROR_FILE_NOT_FOUND;
    for (int i = 0; i < 500 && opened != win32::ERROR_SUCCESS; ++i) {
        opened = win32::MessagePipe::open("\\\\.\\pipe\\QVM_TRACE_SERVER_bench", pipe, WaitMs);
        if (opened != win32::ERROR_SUCCESS)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string read = "C2ReadReq 1,0,1,16";
    std::string data;
    for (int i = 0; i < 16; ++i)
        data += "5A";
    const std::vector<std::string> expected {"#C2ReadReq+ 1,0,1,16,0x" + data};
    if (opened == win32::ERROR_SUCCESS && Expect(pipe, "SetClientRole \"VozaDUD\"", {"#SetClientRole ok,\"VozaDUD\""}) &&
        Expect(pipe, "Connect", {"#Connect ok"}) &&
        Expect(pipe, "C2Initiate 0,5", {"#C2InitiateCref ok,0,1", "#C2Initiate+ 1,1"})) {
        for (int i = 0; i < warmUp + count; ++i) {
            const auto start = Clock::now();
            if (!Expect(pipe, read, expected))
                break;
            if (i >= warmUp)
                micros.push_back(Micros(start));
        }
        if (idleSeconds > 0)
            idlePercent = IdlePercent(driver.id(), idleSeconds);
    }
    pipe.close();
    if (driver.wait(5000) != win32::WAIT_OBJECT_0)
        driver.terminate();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return micros;
}

void Print(const char* name, const Figures& figures, std::size_t samples)
{
    std::printf("%-34s median %9.1f us   p99 %9.1f us   (%zu round trips)\n", name, figures.median, figures.p99, samples);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int idleSeconds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;
    std::printf("load average at start: %s\n", testsupport::LoadAverage().c_str());
    double idlePercent = -1;
    const auto driver = DriverRoundTrips(count, count / 10, idleSeconds, idlePercent);
    const auto seqPacket = SeqPacketRoundTrips(count);
    const auto tcp = TcpRoundTrips(count);
    if (driver.empty() || seqPacket.empty() || tcp.empty()) {
        std::fprintf(stderr, "quandrix_c2read_bench: a measurement failed\n");
        return 1;
    }
    const Figures d = Summarise(driver), s = Summarise(seqPacket), t = Summarise(tcp);
    Print("C2ReadReq via pipe+driver+station", d, driver.size());
    Print("raw SEQPACKET message", s, seqPacket.size());
    Print("raw loopback TCP message", t, tcp.size());
    std::printf("ratio driver / (SEQPACKET + TCP): median %.1f   p99 %.1f\n", d.median / (s.median + t.median),
                d.p99 / (s.p99 + t.p99));
    if (idleSeconds > 0)
        std::printf("Quandrix idle (client on its pipe, head station connected, no traffic): %.2f %% of one core over %d s\n",
                    idlePercent, idleSeconds);
    std::printf("load average at the end: %s\n", testsupport::LoadAverage().c_str());
    return 0;
}
