#pragma once
// The head-station simulator as a child process serving one protocol side (the HTTP data servers, by
// default) of many stations on loopback, for benchmarks that watch a monitor against a whole plant or
// the simulator itself under load.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class StationFarmProcess {
public:
    StationFarmProcess() = default;
    ~StationFarmProcess() { Stop(); }
    StationFarmProcess(const StationFarmProcess&) = delete;
    StationFarmProcess& operator=(const StationFarmProcess&) = delete;

    // Starts `simulator --count N --sides SIDE` and reads the port of every station's side from the
    // lines it prints once each listens; false when it did not start or ended before all were listening.
    bool Start(const std::string& simulator, unsigned stations, const std::string& side = "http");
    // Ends the simulator (SIGTERM) and waits for it; nothing when it is not running.
    void Stop();

    pid_t Pid() const { return pid_; }
    const std::vector<std::uint16_t>& Ports() const { return ports_; }

private:
    pid_t pid_ = -1;
    std::vector<std::uint16_t> ports_;
};

} // namespace testsupport
