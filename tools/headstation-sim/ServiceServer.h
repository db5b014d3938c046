#pragma once
// The service-protocol side of one simulated head station (TCP port 38889 on a real station): frames
// of command, counter, u16 length (little-endian), payload and the delimiter 0x55. It answers the
// head-station version, the administrator login, the module information of its slots, and acyclic
// reads, writes and transactions on the modules' objects, behind which the modules emulate their
// serial flash chips. Every write frame is acknowledged by an empty frame of command 24; a request the
// station cannot serve (unknown object, range outside an object, unknown command) is answered by an
// empty frame whose command has bit 7 set.
//
// Tests script faults into the next answer, read back every request, and look at the modules' state.
#include "tools/headstation-sim/SimModule.h"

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

namespace net {
class TcpListener;
class Waker;
}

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

class ServiceServer {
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
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    bool start(std::string* error = nullptr);
    void stop();
    std::uint16_t port() const;

    void setModule(unsigned slot, SimModuleConfig config);
    void removeModule(unsigned slot);
    void setHeadVersion(std::uint8_t byte0, std::uint8_t byte1);
    void setLoginResult(std::optional<std::uint8_t> result);
    void setAdminPassword(const std::string& password);
    void queueFault(ServiceFault fault);
    void closeConnections();

    // Runs f on the module of the slot (null when empty) under the station's lock.
    void inspectModule(unsigned slot, const std::function<void(const SimModule*)>& f) const;

    std::vector<ServiceRequest> received() const;
    void clearReceived();
    std::size_t acknowledgementsSent() const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;

    // A few modules for running the program by hand: an M25P module in slot 0, an AT45 module in
    // slot 1, a module without secondary processor in slot 2.
    static std::vector<std::pair<unsigned, SimModuleConfig>> demoModules();

private:
    struct Connection;

    void run();
    void acceptOne();
    void readFrom(const std::shared_ptr<Connection>& connection);
    std::vector<std::uint8_t> answer(const ServiceRequest& request);
    void transmit(const std::shared_ptr<Connection>& connection, std::vector<std::uint8_t> bytes);
    void drop(const std::shared_ptr<Connection>& connection);
    std::vector<std::shared_ptr<Connection>> openConnections() const;

    Options options_;
    std::unique_ptr<net::TcpListener> listener_;
    std::unique_ptr<net::Waker> waker_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::array<std::unique_ptr<SimModule>, kSlots> modules_;
    std::deque<ServiceFault> faults_;
    std::vector<ServiceRequest> received_;
    std::size_t acknowledgements_ = 0;
    int nextConnectionId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace headstation
