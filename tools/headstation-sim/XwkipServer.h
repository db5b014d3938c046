#pragma once
// The XWKIP side of one simulated head station: it listens on a TCP port, cuts the received stream
// into frames, hands each request to the handler registered for its command and sends the handler's
// answers back. Tests script faults into the answers (bad checksum, length out of range, closing in
// the middle of a frame, silence), send unsolicited frames or raw bytes, close connections, and read
// back the requests the station received (the newest of them: its record is bounded and can be off).
#include "tools/headstation-sim/RequestRecord.h"
#include "tools/headstation-sim/SimFrame.h"
#include "tools/headstation-sim/StationTcpServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace headstation {

// Command codes the station itself answers.
inline constexpr std::uint16_t kCmdUnknown = 0;
inline constexpr std::uint16_t kCmdLogin = 1;
inline constexpr std::uint16_t kCmdTcpDisconnect = 4;
inline constexpr std::uint16_t kCmdFunctionsClaim = 517;
inline constexpr std::uint8_t kResultRefused = 1;
inline constexpr std::uint8_t kResultConnectionLimit = 3;

struct XwkipRequest {
    int connection = 0;             // numbered from 1 in the order of accepting
    SimFrame frame;                 // the payload unpacked
    std::vector<std::uint8_t> raw;  // the frame exactly as it arrived
    std::string problem;            // why the frame was refused; empty when sound
};

struct XwkipAnswer {
    std::uint16_t command = 0;
    std::uint16_t flags = 0; // low byte: result code; 0x0100 for the secondary stream
    std::vector<std::uint8_t> payload;
};

// What happens to the next frame the station sends (answers and unsolicited frames alike).
enum class Fault {
    BadChecksum,    // checksum off by one
    LengthTooLarge, // length field 5129, frame bytes follow
    LengthTooSmall, // length field 7
    CloseMidFrame,  // the first half of the frame, then the connection is closed
    Silence,        // the frame is not sent
};

struct Session {
    int id = 0;
    bool loggedIn = false;
};

class XwkipServer : public StationTcpServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 0; // 0: any free port
        int maxConnections = 4; // a connection beyond it gets "connection limit" and is closed
        bool loginRequired = false;
        std::string user = "admin";
        std::string password;
        Packing packing = Packing::WhenShorter;
    };
    // Answers to one request; none for silence.
    using Handler = std::function<std::vector<XwkipAnswer>(const XwkipRequest&, Session&)>;

    explicit XwkipServer(Options options);
    XwkipServer();
    ~XwkipServer() override;

    // Listens and starts serving; false with *error when the address cannot be used.
    bool start(std::string* error = nullptr);
    const Options& options() const { return options_; }

    // Replaces the station's own answer to command. Runs on the server's thread.
    void setHandler(std::uint16_t command, Handler handler);
    void queueFault(Fault fault);
    void setPacking(Packing packing);

    // Told the number of each connection as it closes (from whichever thread closed it).
    void setConnectionClosedHandler(std::function<void(int connection)> handler);

    // To one connection (by its number); nothing when it is closed.
    void sendFrameTo(int connection, std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload);
    // To every open connection.
    void sendFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload);
    void sendRaw(std::span<const std::uint8_t> bytes);

    // The requests kept, oldest first; clearReceived forgets them and every count below.
    std::vector<XwkipRequest> received() const;
    void clearReceived();
    // The record behind received(): its limit, its switch, how many requests it did not keep.
    RequestRecord<XwkipRequest>& receivedRecord() { return received_; }
    // Sound requests of the command received, counted whether the record keeps them or not.
    std::size_t requestCount(std::uint16_t command) const;
    // Bounded waits for tests; true once the condition holds. Requests count whether kept or not.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t connectionCount() const;

private:
    struct Connection;

    std::shared_ptr<StationConnection> newConnection() override;
    bool admitLocked(StationConnection& connection) override;
    void refuse(StationConnection& connection) override;
    void readFrom(const std::shared_ptr<StationConnection>& connection) override;
    bool drop(const std::shared_ptr<StationConnection>& connection) override;
    void serve(const std::shared_ptr<Connection>& connection, XwkipRequest request);
    std::vector<XwkipAnswer> answerOwn(const XwkipRequest& request, Session& session) const;
    void transmit(const std::shared_ptr<Connection>& connection, const XwkipAnswer& answer);
    void writeTo(const std::shared_ptr<Connection>& connection, std::span<const std::uint8_t> bytes);

    Options options_;
    std::map<std::uint16_t, Handler> handlers_;
    std::function<void(int)> closedHandler_;
    std::deque<Fault> faults_;
    RequestRecord<XwkipRequest> received_;
    std::map<std::uint16_t, std::size_t> commandCounts_;
};

} // namespace headstation
