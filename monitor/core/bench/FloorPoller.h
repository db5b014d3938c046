#pragma once
// What the status engine's polling costs at the least: the floor of monitor_status_bench.
//
// A Relay learns the requests of a polling cycle as the status engine sends them: it stands between
// one station's poller and its data server and keeps what the poller sends while recording is on.
// RunFloor then sends those requests, cycle after cycle, over one keep-alive connection per station
// from a single thread, at a given pace, and reads each answer to its end (the header's
// Content-Length, or the last chunk) without looking into it: the same exchanges with the same
// simulator, with no parsing and no state.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace floorpoll {

class Relay {
public:
    // Listens on a loopback port and relays the first client that connects to serverPort.
    explicit Relay(std::uint16_t serverPort);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // 0 when the relay could not listen.
    std::uint16_t port() const { return port_; }
    void setRecording(bool on);
    // The requests (each up to its blank line) recorded so far.
    std::vector<std::string> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint16_t port_ = 0;
};

struct FloorResult {
    double cpuSeconds = 0; // the poller thread's processor time
    double elapsed = 0;    // seconds measured
    std::uint64_t exchanges = 0;
    std::uint64_t failures = 0;
};

// Every station sends the requests in turn, one exchange each `period` (counted from the previous
// request), for `seconds`.
FloorResult RunFloor(const std::vector<std::uint16_t>& ports, const std::vector<std::string>& requests,
                     std::chrono::microseconds period, unsigned seconds);

} // namespace floorpoll
