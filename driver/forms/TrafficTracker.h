#pragma once
// Follows the head-station client's traffic log and keeps the DP-V1 class 2 connections and the
// requests that are still open, as the additional debug form lists them. A line is acted on by the
// first of the known request or answer texts it contains; its numbers are read from "name=<digits>".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

class TrafficTracker {
public:
    struct Connection {
        std::int64_t cref = -1;
        std::int64_t userref = -1;
        std::int64_t address = -1;
        std::int64_t maxSize = 0;
        std::uint64_t reads = 0;
        std::uint64_t writes = 0;
        std::string timeInitiated;
        std::string timeLastRequest;
    };
    struct Request {
        std::string job;
        std::int64_t cref = -1;
        std::int64_t address = -1;
        std::int64_t slot = -1;
        std::int64_t index = -1;
        std::int64_t length = -1;
        std::string time;
    };

    // Rows each list keeps; further rows are not added.
    static constexpr std::size_t MaxRows = 256;
    static constexpr std::size_t MaxJobName = 63;
    // The maximum data length of a new connection until the head station names it.
    static constexpr std::int64_t DefaultMaxSize = 240;

    // `now` gives the time text of new rows; by default the local date and time.
    explicit TrafficTracker(std::function<std::string()> now = {});

    void TrackLine(std::string_view line);
    // "Connection <n>: cref=<cref>, addr=<address>, userref=<userref>", numbered from 1.
    std::vector<std::string> ConnectionLines() const;

    const std::vector<Connection>& Connections() const { return connections_; }
    const std::vector<Request>& Requests() const { return requests_; }
    void ClearConnections() { connections_.clear(); }
    void ClearRequests() { requests_.clear(); }

    // The decimal number after "name=" in `line` (the name standing on its own, not as the end of a
    // longer name): -1 when the line has no parenthesised part, -2 when the name is missing, -3 when
    // no digits follow it.
    static std::int64_t NumberOf(std::string_view line, std::string_view name);

private:
    Connection* FindByCref(std::int64_t cref);
    void EraseConnection(std::int64_t cref);
    void AddRequest(Request request);
    void TrackRequest(std::string_view line, std::string_view job, bool isRead);
    void TrackAnswer(std::string_view line, std::string_view job);
    void TrackFdl(bool request);

    std::function<std::string()> now_;
    std::vector<Connection> connections_;
    std::vector<Request> requests_;
};

// The local date and time as "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText();

} // namespace quandrix
