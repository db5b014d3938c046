// headstation-sim: runs one or many simulated head stations on loopback until SIGINT or SIGTERM.
//
//   headstation-sim [--address 127.0.0.1] [--port 0] [--count 1] [--user admin] [--password TEXT]
//
// Each station's XWKIP side listens on its own port: --port 0 gives every station a free port,
// --port P gives stations P, P+1, ... One line per station on standard output tells where it listens:
//   headstation 1 xwkip 127.0.0.1:40312
// A --password makes the stations require a login before they hand out their functions.
//
// Every station is also a PROFIBUS master (networks 0 and 1, serial number 1234) with two DP slaves:
// station 3 (slot 0 index 1 readable "ZANdrolix DP", slot 1 index 2 readable and writable, 4 bytes)
// and station 5 (slot 0 index 1 readable, 2 bytes).
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

void addDemoSlaves(headstation::ProfibusMaster& master)
{
    const std::string name = "ZANdrolix DP";
    headstation::SimSlave first;
    first.records[{0, 1}] = {std::vector<std::uint8_t>(name.begin(), name.end()), false};
    first.records[{1, 2}] = {{0x00, 0x00, 0x00, 0x00}, true};
    master.addSlave(3, first);
    headstation::SimSlave second;
    second.records[{0, 1}] = {{0x0A, 0x0B}, false};
    master.addSlave(5, second);
}

int usage(const char* problem)
{
    std::fprintf(stderr, "headstation-sim: %s\n"
                         "usage: headstation-sim [--address ADDR] [--port PORT] [--count N] [--user NAME] [--password TEXT]\n",
        problem);
    return 2;
}

bool parseNumber(const char* text, unsigned long max, unsigned long* value)
{
    char* end = nullptr;
    *value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && *value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    headstation::XwkipServer::Options options;
    unsigned long port = 0;
    unsigned long count = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return usage(("missing value of " + std::string(option)).c_str());
        const char* value = argv[++i];
        if (option == "--address")
            options.address = value;
        else if (option == "--port") {
            if (!parseNumber(value, 65535, &port))
                return usage("--port takes 0..65535");
        } else if (option == "--count") {
            if (!parseNumber(value, 1000, &count) || count == 0)
                return usage("--count takes 1..1000");
        } else if (option == "--user")
            options.user = value;
        else if (option == "--password") {
            options.password = value;
            options.loginRequired = true;
        } else
            return usage(("unknown option " + std::string(option)).c_str());
    }
    if (port != 0 && port + count - 1 > 65535)
        return usage("--port and --count run past port 65535");

    // The signals are taken by sigwait below; the stations' threads inherit the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<std::unique_ptr<headstation::XwkipServer>> stations;
    std::vector<std::unique_ptr<headstation::ProfibusMaster>> masters;
    for (unsigned long n = 0; n < count; ++n) {
        auto stationOptions = options;
        stationOptions.port = static_cast<std::uint16_t>(port == 0 ? 0 : port + n);
        auto station = std::make_unique<headstation::XwkipServer>(stationOptions);
        masters.push_back(std::make_unique<headstation::ProfibusMaster>(*station));
        addDemoSlaves(*masters.back());
        std::string error;
        if (!station->start(&error)) {
            std::fprintf(stderr, "headstation-sim: station %lu: %s\n", n + 1, error.c_str());
            return 1;
        }
        std::printf("headstation %lu xwkip %s:%u\n", n + 1, options.address.c_str(), station->port());
        stations.push_back(std::move(station));
    }
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    stations.clear();
    return 0;
}
