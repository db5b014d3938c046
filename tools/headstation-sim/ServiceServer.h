#pragma once
// The service-protocol side of one simulated head station (TCP port 38889 on a real station): frames
// of command, counter, u16 length (little-endian), payload and the delimiter 0x55. It answers the
// head-station version, the administrator login, the module information of its slots, and acyclic
// reads, writes and transactions on the modules' objects, behind which the modules emulate their
// serial flash chips. Every write frame is acknowledged by an empty frame of command 24; a request the
// station cannot serve (unknown object, range outside an object, unknown command) is answered by an
// empty frame whose command has bit 7 set.
//
// Tests script faults into the next answer, read back the requests (the newest of them: the record
// is bounded and can be off), and look at the modules' state.
#include "tools/headstation-sim/RequestRecord.h"
#include "tools/headstation-sim/SimModule.h"
#include "tools/headstation-sim/StationTcpServer.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace headstation {

struct ServiceRequest {
    int connection = 0;
    std::uint8_t command = 0;
    std::uint8_t counter = 0;
    std::vector<std::uint8_t> payload;
    std::string problem; // why the frame was refused; empty when sound
};

// What happens to the next answer the station sends.
enum class ServiceFault {
    Silence,      // not sent
    Split,        // sent in three pieces with pauses between
    ExtraBytes,   // three more bytes follow the frame
    WrongCommand, // the command byte is changed
    NoDelimiter,  // the end delimiter is 0x00
    Close,        // the connection is closed instead
};

class ServiceServer : public StationTcpServer {
public:
    static constexpr unsigned kSlots = 32;

    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 0; // 0: any free port
        std::array<std::uint8_t, 2> headVersion {0x32, 0x0D};
        std::string adminPassword; // the login answers 2 for it, 1 for any other
        std::optional<std::uint8_t> loginResult; // answers this to every login instead
        std::chrono::milliseconds splitPause {15};
    };

    explicit ServiceServer(Options options);
    ServiceServer();
    ~ServiceServer() override;

    bool start(std::string* error = nullptr);

    void setModule(unsigned slot, SimModuleConfig config);
    void removeModule(unsigned slot);
    void setHeadVersion(std::uint8_t byte0, std::uint8_t byte1);
    void setLoginResult(std::optional<std::uint8_t> result);
    void setAdminPassword(const std::string& password);
    void queueFault(ServiceFault fault);
    // The first request from now on that `match` accepts is carried out at once and answered `delay`
    // late, as by a station busy with it: the requests after it wait behind it. `match` runs on the
    // station's thread under its lock.
    void answerLate(std::function<bool(const ServiceRequest&)> match, std::chrono::milliseconds delay);

    // Runs f on the module of the slot (null when empty) under the station's lock.
    void inspectModule(unsigned slot, const std::function<void(const SimModule*)>& f) const;

    // The requests kept, oldest first; clearReceived forgets them and the acknowledgements sent.
    std::vector<ServiceRequest> received() const;
    void clearReceived();
    // The record behind received(): its limit, its switch, how many requests it did not keep.
    RequestRecord<ServiceRequest>& receivedRecord() { return received_; }
    std::size_t acknowledgementsSent() const;

    // A few modules for running the program by hand: an M25P module in slot 0, an AT45 module in
    // slot 1, a module without secondary processor in slot 2.
    static std::vector<std::pair<unsigned, SimModuleConfig>> demoModules();

private:

    std::shared_ptr<StationConnection> newConnection() override;
    bool admitLocked(StationConnection& connection) override;
    void readFrom(const std::shared_ptr<StationConnection>& connection) override;
    std::vector<std::uint8_t> answer(const ServiceRequest& request);
    void transmit(const std::shared_ptr<StationConnection>& connection, std::vector<std::uint8_t> bytes);

    Options options_;
    std::array<std::unique_ptr<SimModule>, kSlots> modules_;
    std::deque<ServiceFault> faults_;
    std::function<bool(const ServiceRequest&)> lateMatch_;
    std::chrono::milliseconds lateDelay_ {0};
    RequestRecord<ServiceRequest> received_;
    std::size_t acknowledgements_ = 0;
};

} // namespace headstation
