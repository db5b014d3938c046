// headstation-sim: runs one or many simulated head stations on loopback until SIGINT or SIGTERM.
//
//   headstation-sim [--address 127.0.0.1] [--port 0] [--count 1] [--user admin] [--password TEXT]
//                   [--service PORT] [--discovery UDPPORT] [--sides xwkip,http,update]
//                   [--version V1.302] [--restart-delay SECONDS]
//
// Each station's XWKIP side listens on its own port: --port 0 gives every station a free port,
// --port P gives stations P, P+1, ... One line per station on standard output tells where it listens:
//   headstation 1 xwkip 127.0.0.1:40312
// A --password makes the stations require a login before they hand out their functions.
// --service runs the service side of station 1 (a few demonstration modules, the admin password that
// of --password) on PORT (0: a free one) and prints "headstation 1 service 127.0.0.1:PORT".
// --discovery PORT adds the UDP discovery side: one simulated device per station, answering on that
// port (26986 is the devices' own) and replying by broadcast:
//   headstation 1 discovery udp:26986 mac 00:1A:2B:00:00:01
// Its IP and name changes take "admin:" and the --password (without one, the devices' own "admin").
// Stations 1, 2, ... report the serial numbers 1000, 1001, ... on their data servers ("serial" and
// "SerialNoPad"), update sides and discovery sides.
// --sides chooses the protocol sides each station runs (default xwkip); the HTTP data server of every
// station listens on a free port of its own and prints e.g. "headstation 1 http 127.0.0.1:40313".
// With "update" among the sides every station also serves its firmware update side (XWKIP, the port
// its data server names; login with --user and --password) and prints "headstation 1 update
// 127.0.0.1:40314"; its data server reports --version (default V1.302). An accepted update restarts
// the station: the data server goes down and comes back after --restart-delay seconds (default 8) with
// the version of the package.
//
// Every station is also a PROFIBUS master (networks 0 and 1, serial number 1234) with three slaves:
// DP station 3 (ident 0x0815; slot 0 index 1 readable "ZANdrolix DP", slot 1 index 2 readable and
// writable, 4 bytes), DP station 5 (ident 0x0816, in data exchange with master 2; slot 0 index 1
// readable, 2 bytes) and PA station 8 (the default SimPaDevice: directory, block objects,
// identification parameters).
//
// The program keeps no record of the requests it serves (only tests, which run the sides in-process,
// read records back), so a station left serving a driver for hours stays the same size.
#include "tools/headstation-sim/DiscoveryResponder.h"
#include "tools/headstation-sim/HttpStationFarm.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/headstation-sim/SimPaDevice.h"
#include "tools/headstation-sim/UpdatableStation.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <chrono>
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
    first.identNumber = 0x0815;
    first.records[{0, 1}] = {std::vector<std::uint8_t>(name.begin(), name.end()), false};
    first.records[{1, 2}] = {{0x00, 0x00, 0x00, 0x00}, true};
    master.addSlave(3, first);
    headstation::SimSlave second;
    second.identNumber = 0x0816;
    second.master = 2; // in data exchange with master 2
    second.records[{0, 1}] = {{0x0A, 0x0B}, false};
    master.addSlave(5, second);
    master.addSlave(8, headstation::makePaSlave(headstation::SimPaDevice {}));
}

int usage(const char* problem)
{
    std::fprintf(stderr, "headstation-sim: %s\n"
                         "usage: headstation-sim [--address ADDR] [--port PORT] [--count N] [--user NAME] [--password TEXT]\n"
                         "                       [--service PORT] [--discovery UDPPORT] [--sides xwkip,http,update]\n"
                         "                       [--version V1.302] [--restart-delay SECONDS]\n",
        problem);
    return 2;
}

// The serial number station n (from 0) reports on its data server, update side and discovery side.
std::uint32_t stationSerial(unsigned long n)
{
    return static_cast<std::uint32_t>(1000 + n);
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
    long servicePort = -1;
    unsigned long discoveryPort = 0;
    bool xwkip = true;
    bool http = false;
    bool update = false;
    std::string version = "V1.302";
    unsigned long restartDelay = 8;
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
        } else if (option == "--service") {
            unsigned long number = 0;
            if (!parseNumber(value, 65535, &number))
                return usage("--service takes 0..65535");
            servicePort = static_cast<long>(number);
        } else if (option == "--discovery") {
            if (!parseNumber(value, 65535, &discoveryPort) || discoveryPort == 0)
                return usage("--discovery takes 1..65535");
        } else if (option == "--sides") {
            const std::string sides = std::string(",") + value + ",";
            xwkip = sides.find(",xwkip,") != std::string::npos;
            http = sides.find(",http,") != std::string::npos;
            update = sides.find(",update,") != std::string::npos;
            if (!xwkip && !http && !update)
                return usage("--sides takes xwkip, http, update or several of them");
        } else if (option == "--version") {
            version = value;
        } else if (option == "--restart-delay") {
            if (!parseNumber(value, 3600, &restartDelay))
                return usage("--restart-delay takes 0..3600 seconds");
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
    for (unsigned long n = 0; xwkip && n < count; ++n) {
        auto stationOptions = options;
        stationOptions.port = static_cast<std::uint16_t>(port == 0 ? 0 : port + n);
        auto station = std::make_unique<headstation::XwkipServer>(stationOptions);
        station->receivedRecord().setEnabled(false);
        masters.push_back(std::make_unique<headstation::ProfibusMaster>(*station));
        masters.back()->fdlTelegramRecord().setEnabled(false);
        addDemoSlaves(*masters.back());
        std::string error;
        if (!station->start(&error)) {
            std::fprintf(stderr, "headstation-sim: station %lu: %s\n", n + 1, error.c_str());
            return 1;
        }
        std::printf("headstation %lu xwkip %s:%u\n", n + 1, options.address.c_str(), station->port());
        stations.push_back(std::move(station));
    }
    std::unique_ptr<headstation::ServiceServer> service;
    if (servicePort >= 0) {
        headstation::ServiceServer::Options serviceOptions;
        serviceOptions.address = options.address;
        serviceOptions.port = static_cast<std::uint16_t>(servicePort);
        serviceOptions.adminPassword = options.password;
        service = std::make_unique<headstation::ServiceServer>(serviceOptions);
        service->receivedRecord().setEnabled(false);
        for (const auto& [slot, module] : headstation::ServiceServer::demoModules())
            service->setModule(slot, module);
        std::string error;
        if (!service->start(&error)) {
            std::fprintf(stderr, "headstation-sim: service side: %s\n", error.c_str());
            return 1;
        }
        std::printf("headstation 1 service %s:%u\n", options.address.c_str(), service->port());
    }
    std::unique_ptr<headstation::DiscoveryResponder> discovery;
    if (discoveryPort != 0) {
        headstation::DiscoveryResponder::Options discoveryOptions;
        discoveryOptions.port = static_cast<std::uint16_t>(discoveryPort);
        discovery = std::make_unique<headstation::DiscoveryResponder>(discoveryOptions);
        discovery->requestWordRecord().setEnabled(false);
        for (unsigned long n = 0; n < count; ++n) {
            headstation::SimulatedDevice device;
            char mac[18];
            std::snprintf(mac, sizeof mac, "00:1A:2B:00:%02lX:%02lX", ((n + 1) >> 8) & 0xFF, (n + 1) & 0xFF);
            device.mac = mac;
            device.serial = std::to_string(stationSerial(n));
            device.ipAddress = options.address;
            if (n < stations.size())
                device.xwkipPort = stations[n]->port();
            if (options.loginRequired)
                device.adminPassword = options.password;
            discovery->addDevice(device);
        }
        std::string error;
        if (!discovery->start(&error)) {
            std::fprintf(stderr, "headstation-sim: discovery: %s\n", error.c_str());
            return 1;
        }
        // Printed once the devices answer, as the other sides print once they listen.
        const std::vector<headstation::SimulatedDevice> devices = discovery->devices();
        for (std::size_t n = 0; n < devices.size(); ++n)
            std::printf("headstation %zu discovery udp:%lu mac %s\n", n + 1, discoveryPort, devices[n].mac.c_str());
    }
    // Stations with an update side run a data server each, which goes down and comes back on its own.
    std::vector<std::unique_ptr<headstation::UpdatableStation>> updatable;
    for (unsigned long n = 0; update && n < count; ++n) {
        headstation::UpdatableStation::Options stationOptions;
        stationOptions.address = options.address;
        stationOptions.serialNumber = stationSerial(n);
        stationOptions.softwareVersion = version;
        stationOptions.user = options.user;
        stationOptions.password = options.password;
        stationOptions.restartDelay = std::chrono::seconds(restartDelay);
        auto station = std::make_unique<headstation::UpdatableStation>(stationOptions);
        station->SetRecordRequests(false);
        std::string error;
        if (!station->Start(&error)) {
            std::fprintf(stderr, "headstation-sim: station %lu: %s\n", n + 1, error.c_str());
            return 1;
        }
        std::printf("headstation %lu http %s:%u\n", n + 1, options.address.c_str(), station->HttpPort());
        std::printf("headstation %lu update %s:%u\n", n + 1, options.address.c_str(), station->UpdatePort());
        updatable.push_back(std::move(station));
    }
    headstation::HttpStationFarm farm;
    if (http && !update) {
        headstation::HttpStationFarm::Options farmOptions;
        farmOptions.address = options.address;
        farmOptions.stations = count;
        std::string error;
        if (!farm.Start(farmOptions, &error)) {
            std::fprintf(stderr, "headstation-sim: http: %s\n", error.c_str());
            return 1;
        }
        for (std::size_t n = 0; n < farm.Count(); ++n) {
            farm.Station(n).UpdateState([&options, n](headstation::SimDeviceState& s) {
                s.user = options.user;
                if (options.loginRequired)
                    s.password = options.password;
                s.serialNumber = stationSerial(n);
                s.serialText = std::to_string(s.serialNumber);
            });
            std::printf("headstation %zu http %s:%u\n", n + 1, options.address.c_str(), farm.Port(n));
        }
    }
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    discovery.reset();
    service.reset();
    updatable.clear();
    stations.clear();
    return 0;
}
