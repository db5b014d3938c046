#pragma once
// The head station's HTTP data server "data_srv.cgi", as far as the monitor asks it: properties,
// settings, PROFIBUS data of four networks and ten module slots, and the remote actions. Answers are
// built by its own encoder (groups 0x1D, items 0x1E, fields 0x1F; "%" escaped as "%25"), sent with
// a Content-Length or chunked, in pieces of a chosen size. Actions need the "userpass" cookie, which
// it decodes as the firmware does. Tests start it in-process on 127.0.0.1 with port 0.
#include "platform/net/TcpListener.h"
#include "platform/net/Waker.h"
#include "tools/headstation-sim/RequestRecord.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace headstation {

// One module slot as the data server reports it.
struct SimSlot {
    std::uint8_t statusA = 0; // cluster status; top bit = repeater channel present
    std::uint8_t statusB = 0;
    // Bar graph: empty items means the slot has none (the answer then has a single item).
    struct Station {
        unsigned address;
        int level;
        int upperChecked;
        int lowerChecked;
    };
    bool hasBargraph = false;
    int bargraphCount = 0;
    std::vector<Station> stations;
    int bargraphLowerLimit = 0;
    int bargraphUpperLimit = 0;
    // Measurement answer: the fields of the slot's item (one empty field when none).
    std::vector<std::string> measurement{""};
};

struct SimDeviceState {
    std::string deviceName = "ZanDrolix head station";
    std::string serialText = "HS-0001234";
    std::uint32_t serialNumber = 1234; // "SerialNoPad"; the cookie's shift comes from its last digit
    std::string softwareVersion = "V2.10";
    std::string macAddress = "00:11:22:33:44:55";
    std::string uptime = "1d 02:03:04";
    std::string deviceTime = "2026-12-17 04:00:00";
    int maintenanceMask = 0; // networks in maintenance mode (bit per network)
    bool reportMaintenance = true; // false: "Maintenance-Enabled" answers an empty field
    unsigned updatePort = 26000;
    // statistics[statistic][network][address]; statistic 0, 1, 2, 4 (3 is kept but never asked).
    std::map<unsigned, std::array<std::array<int, 128>, 4>> statistics;
    std::array<std::array<int, 128>, 4> livelists{};
    std::array<SimSlot, 10> slots{};
    // Credentials the actions need.
    std::string user = "admin";
    std::string password = "secret";
    // When set, maintenance actions answer a single field and the read-back tells the outcome;
    // else they answer the code and a text.
    bool maintenanceReadBackOnly = false;
    int maintenanceMaskApplied = -1; // -1: apply the mask asked; else apply this one (partial success)
};

enum class BodyEncoding { ContentLength, Chunked };

enum class HttpFault {
    None,
    Silent,     // reads the request, answers nothing
    CloseEarly, // sends the start of the answer, then closes the connection
    Garbage,    // sends bytes that are no HTTP answer (no header end)
    BrokenChunks, // chunk data not followed by CR LF
    OverLong,   // a body longer than any client buffer
    Endless,    // a body without end: Content-Length 2^40, or chunks without a last one, until the client goes
};

// What the server saw of one request.
struct SimRequest {
    std::string target;      // "/data_srv.cgi?..."
    std::string query;
    bool hadCookie = false;
    std::string cookieUser;
    std::string cookiePassword; // decoded
    bool cookieValid = false;   // user and password as configured
    std::string rawHeaders;
    std::size_t connection = 0; // the connection it came on: 1 for the first one accepted, and so on
};

// The one-byte factor of the cookie's shift that the head station's firmware is built with.
constexpr std::uint8_t FirmwareCookieMultiplier = 7;

// The longest request head (request line and header fields) a server reads before it drops the
// connection.
constexpr std::size_t MaxRequestHead = 16384;

class HttpDataServer {
public:
    explicit HttpDataServer(std::uint8_t cookieMultiplier = FirmwareCookieMultiplier);
    ~HttpDataServer();
    HttpDataServer(const HttpDataServer&) = delete;
    HttpDataServer& operator=(const HttpDataServer&) = delete;

    // Listens on the address (port 0 picks a free one) and serves on a thread of its own. Start and
    // Stop may be called from different threads (a station restarting while it is stopped): each
    // runs wholly before or after the other.
    bool Start(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return port_; }

    // The simulated device; change it under the server's lock.
    void UpdateState(const std::function<void(SimDeviceState&)>& change);
    SimDeviceState State() const;

    void SetBodyEncoding(BodyEncoding encoding);
    // Answers go out in pieces of this many bytes (0: all at once), with a pause between them (a
    // long one makes a station that trickles its answers).
    void SetSendPieceSize(std::size_t bytes, std::chrono::milliseconds pause = std::chrono::milliseconds(2));
    // The fault of every answer from now on, or of the next `answers` answers only.
    void SetFault(HttpFault fault, std::optional<std::size_t> answers = std::nullopt);
    // Requests that ask the item (such as "statistics:0:1") are answered this late, as an
    // application that hangs for a while answers them; 0 ends it. The connection's later requests
    // wait behind it.
    void SetAnswerDelay(const std::string& item, std::chrono::milliseconds delay);

    // Answers the item (such as "statistics:0:1") with these raw item bytes (fields joined by 0x1F,
    // items by 0x1E) instead of the device's values; an empty text removes the override.
    void SetAnswerOverride(const std::string& item, const std::string& rawItems);
    // Off: requests are not kept (a station that serves for hours would grow without end); on, the
    // newest of them are (RecordOfRequests().setLimit).
    void SetRecordRequests(bool record);
    // The record behind Requests(): its limit, its switch, how many requests it did not keep.
    RequestRecord<SimRequest>& RecordOfRequests() { return requests_; }

    // The whole HTTP answer to one request head (request line and header lines up to the empty
    // line), as the server sends it without faults; the request is recorded. For servers that take
    // the connections themselves (HttpStationFarm).
    std::string Respond(const std::string& head);

    // The requests kept, oldest first.
    std::vector<SimRequest> Requests() const;
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }

    // The answer body for a query, as the device builds it (also used by tests to make corpora).
    std::string AnswerBody(const std::string& query, const SimRequest& request);

    // Base64 decoding and the cookie shift undone, as the firmware does; nothing for bad input.
    static std::optional<std::string> DecodeCookiePassword(const std::string& encoded, std::uint32_t serial,
                                                           std::uint8_t multiplier);

private:
    void AcceptLoop();
    void Serve(net::TcpSocket socket, std::size_t connection);
    bool SendAnswer(net::TcpSocket& socket, const std::string& body, HttpFault fault);
    bool SendEndless(net::TcpSocket& socket);
    // The fault of the answer about to go out (counting down a fault of the next answers).
    HttpFault TakeFault();
    // Sleeps the item's delay, if the query asks one; false when the server stops meanwhile.
    bool DelayAnswer(const std::string& query);
    bool SendPieces(net::TcpSocket& socket, const std::string& bytes);
    SimRequest ParseRequest(const std::string& head) const;
    std::string AnswerItem(const std::string& group, const std::string& item, bool authorised);
    std::string HttpAnswer(const std::string& body, HttpFault fault) const;

    const std::uint8_t cookieMultiplier_;
    mutable std::mutex lock_;
    SimDeviceState state_;
    BodyEncoding encoding_ = BodyEncoding::ContentLength;
    std::size_t pieceSize_ = 0;
    std::chrono::milliseconds piecePause_{2};
    HttpFault fault_ = HttpFault::None;
    std::optional<std::size_t> faultAnswers_; // answers left to the fault; none: without end
    std::map<std::string, std::chrono::milliseconds> delays_;
    RequestRecord<SimRequest> requests_;
    std::map<std::string, std::string> overrides_;

    // Held by Start and Stop: the listener, the accept thread and the waker's reset are theirs.
    std::mutex runLock_;
    net::TcpListener listener_;
    net::Waker waker_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::uint16_t> port_{0};
    std::thread acceptThread_;
    std::mutex connectionsLock_;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> connections_; // finished ones are joined as new ones come
};

} // namespace headstation
