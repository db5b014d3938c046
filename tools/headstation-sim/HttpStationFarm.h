#pragma once
// Many simulated head stations' data servers in one process: every station listens on a port of its
// own and answers as an HttpDataServer does, while a few threads serve all stations' connections
// with poll(). This is what lets one process stand in for a plant of a thousand head stations.
#include "tools/headstation-sim/HttpDataServer.h"

#include "platform/net/TcpListener.h"
#include "platform/net/Waker.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace headstation {

class HttpStationFarm {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t firstPort = 0; // 0: free ports; else firstPort, firstPort + 1, ...
        std::size_t stations = 1;
        std::size_t threads = 4;
        std::uint8_t cookieMultiplier = FirmwareCookieMultiplier;
    };

    HttpStationFarm() = default;
    ~HttpStationFarm();
    HttpStationFarm(const HttpStationFarm&) = delete;
    HttpStationFarm& operator=(const HttpStationFarm&) = delete;

    // Listens for every station and starts serving; false (with a reason) when a port cannot be had.
    // The stations keep no request records; a station's Station() can switch them on.
    bool Start(const Options& options, std::string* error = nullptr);
    void Stop();

    std::size_t Count() const { return stations_.size(); }
    std::uint16_t Port(std::size_t station) const { return ports_.at(station); }
    // The station's device state and answers (its own listener stays unused).
    HttpDataServer& Station(std::size_t station) { return *stations_.at(station); }
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }
    std::size_t RequestsServed() const { return served_.load(); }

private:
    void Serve(std::size_t worker);

    std::vector<std::unique_ptr<HttpDataServer>> stations_;
    std::vector<net::TcpListener> listeners_;
    std::vector<std::uint16_t> ports_;
    std::size_t workers_ = 1;
    net::Waker waker_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::size_t> served_{0};
    std::vector<std::thread> threads_;
};

} // namespace headstation
