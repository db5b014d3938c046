/*
 * Turns the lines of a traffic log into two tables, connections and open requests. TrackLine picks
 * the first marker found in a line and NumberOf reads the numbers the case needs. A connection row
 * starts with its userref, gets its cref from a later line, and is then looked up by that cref. A
 * request row stays until a matching answer removes it; an answer without a request becomes a row
 * of its own. Both tables depend on lines being fed in log order.
 */
#include "driver/forms/TrafficTracker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

namespace quandrix {

namespace {

// The lines the tracker acts on, in the order they are tried (an answer's error form before its
// plain form).
enum class Kind {
    InitiateRequest,
    CrefAssigned,
    InitiateRefused,
    InitiateAnswer,
    Abort,
    ReadRequest,
    ReadAnswer,
    WriteRequest,
    WriteAnswer,
    FdlRequest,
    FdlAnswer,
};

struct Marker {
    std::string_view text;
    Kind kind;
};

// The search takes the first hit, so order matters: the "(error)" text contains the plain initiate
// answer and must stand before it, or a refusal would be handled as an accepted connection. Both
// directions of an abort lead to the same kind.
constexpr std::array<Marker, 12> Markers = {{
    {"ZD<< XWKIP_V1C2_CMD_INITIATE", Kind::InitiateRequest},
    {"ZD>> XWKIP_V1C2_IND_INITIATE_CREF", Kind::CrefAssigned},
    {"ZD>> XWKIP_V1C2_CMD_INITIATE (error)", Kind::InitiateRefused},
    {"ZD>> XWKIP_V1C2_CMD_INITIATE", Kind::InitiateAnswer},
    {"ZD<< XWKIP_V1C2_CMD_ABORT", Kind::Abort},
    {"ZD>> XWKIP_V1C2_CMD_ABORT", Kind::Abort},
    {"ZD<< XWKIP_V1C2_CMD_READREQ", Kind::ReadRequest},
    {"ZD>> XWKIP_V1C2_CMD_READREQ", Kind::ReadAnswer},
    {"ZD<< XWKIP_V1C2_CMD_WRITEREQ", Kind::WriteRequest},
    {"ZD>> XWKIP_V1C2_CMD_WRITEREQ", Kind::WriteAnswer},
    {"ZD<< XWKIP_FDL_CMD_SEND_FDL", Kind::FdlRequest},
    {"ZD>> XWKIP_FDL_CMD_SEND_FDL", Kind::FdlAnswer},
}};

constexpr std::string_view ReadJob = "ReadReq";
constexpr std::string_view WriteJob = "WriteReq";
constexpr std::string_view FdlJob = "FdlReq";
// Makes the job name of an unmatched answer differ from that of a request, so a later answer does
// not take such a row for an open request.
constexpr std::string_view ResponseSuffix = " (response)";

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

std::string LocalTimeText()
{
    // localtime_r fills the caller's own struct instead of a shared static one. The text is 19
    // characters for a four-digit year and fits the buffer.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// An empty function is replaced here, since calling it later would throw.
TrafficTracker::TrafficTracker(std::function<std::string()> now)
    : now_(now ? std::move(now) : std::function<std::string()>(LocalTimeText))
{
}

// The search starts at the first parenthesis, so the same name earlier in the line is ignored. In
// "(cref=12, maxsize=240)" the name "cref" is found at 1, the equals sign at 5, and the result is
// 12. Asking for "size" gives -2, because the letter before it shows it is the end of a longer
// name.
std::int64_t TrafficTracker::NumberOf(std::string_view line, std::string_view name)
{
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos)
        return -1;
    const std::string_view part = line.substr(open);
    for (std::size_t at = part.find(name); at != std::string_view::npos; at = part.find(name, at + 1)) {
        const std::size_t equals = at + name.size();
        if ((at > 0 && IsNameCharacter(part[at - 1])) || equals >= part.size() || part[equals] != '=')
            continue;
        std::int64_t value = 0;
        std::size_t digits = 0;
        // Ten digits at most: every number of the traffic log is an unsigned 32-bit value.
        for (std::size_t i = equals + 1; i < part.size() && digits < 10 &&
                                         std::isdigit(static_cast<unsigned char>(part[i])) != 0;
             ++i, ++digits)
            value = value * 10 + (part[i] - '0');
        // Values read are zero or more, so the negative codes cannot be mistaken for one. Ten
        // digits fit easily in 64 bits. A minus sign after the equals sign counts as no digits and
        // gives -3.
        return digits == 0 ? -3 : value;
    }
    return -2;
}

// The pointer goes into the vector, so use it before rows are added or erased.
TrafficTracker::Connection* TrafficTracker::FindByCref(std::int64_t cref)
{
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [cref](const Connection& row) { return row.cref == cref; });
    return found == connections_.end() ? nullptr : &*found;
}

void TrafficTracker::EraseConnection(std::int64_t cref)
{
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [cref](const Connection& row) { return row.cref == cref; });
    if (found != connections_.end())
        connections_.erase(found);
}

// A full list refuses the new row and keeps the old ones, unlike a log that drops its oldest line.
void TrafficTracker::AddRequest(Request request)
{
    if (requests_.size() >= MaxRows)
        return;
    if (request.job.size() > MaxJobName)
        request.job.resize(MaxJobName);
    requests_.push_back(std::move(request));
}

void TrafficTracker::TrackRequest(std::string_view line, std::string_view job, bool isRead)
{
    Request request;
    request.job = job;
    request.cref = NumberOf(line, "cref");
    request.slot = NumberOf(line, "slot");
    request.index = NumberOf(line, "index");
    request.length = NumberOf(line, "length");
    // The clock is read once, so the request row and its connection show the same time.
    request.time = now_();
    Connection* connection = FindByCref(request.cref);
    // The address is taken from the connection, not from the line; without a known connection it
    // stays -1. The counters go up even when the request list is full and AddRequest drops the
    // row.
    if (connection != nullptr) {
        request.address = connection->address;
        ++(isRead ? connection->reads : connection->writes);
        connection->timeLastRequest = request.time;
    }
    AddRequest(std::move(request));
}

void TrafficTracker::TrackAnswer(std::string_view line, std::string_view job)
{
    const std::int64_t cref = NumberOf(line, "cref");
    const std::int64_t slot = NumberOf(line, "slot");
    const std::int64_t index = NumberOf(line, "index");
    // All four values must agree; the length is not compared. With two identical requests open,
    // the first answer removes the older row and the second answer the other. A number missing
    // from both lines reads as -2 on both sides and still matches.
    const auto open = std::find_if(requests_.begin(), requests_.end(), [&](const Request& row) {
        return row.job == job && row.cref == cref && row.slot == slot && row.index == index;
    });
    if (open != requests_.end()) {
        requests_.erase(open);
        return;
    }
    // An answer nobody asked for (or whose request was cleared) stays visible.
    Request orphan;
    orphan.job = std::string(job) + std::string(ResponseSuffix);
    orphan.cref = cref;
    orphan.slot = slot;
    orphan.index = index;
    orphan.length = NumberOf(line, "length");
    if (const Connection* connection = FindByCref(cref))
        orphan.address = connection->address;
    orphan.time = now_();
    AddRequest(std::move(orphan));
}

// No numbers are read for these jobs, so an answer is paired with the oldest open row of that job
// name, and the row's cref, slot, index and address keep their default -1.
void TrafficTracker::TrackFdl(bool request)
{
    if (!request) {
        const auto open =
            std::find_if(requests_.begin(), requests_.end(), [](const Request& row) { return row.job == FdlJob; });
        if (open != requests_.end()) {
            requests_.erase(open);
            return;
        }
    }
    Request row;
    row.job = request ? std::string(FdlJob) : std::string(FdlJob) + std::string(ResponseSuffix);
    row.time = now_();
    AddRequest(std::move(row));
}

void TrafficTracker::TrackLine(std::string_view line)
{
    const auto marker = std::find_if(Markers.begin(), Markers.end(),
                                     [line](const Marker& m) { return line.find(m.text) != std::string_view::npos; });
    if (marker == Markers.end())
        return;
    switch (marker->kind) {
    case Kind::InitiateRequest:
        // When the table is full the connection is not recorded, so its later cref finds no row to
        // go to.
        if (connections_.size() < MaxRows) {
            Connection row;
            row.userref = NumberOf(line, "userref");
            row.address = NumberOf(line, "addr");
            row.maxSize = DefaultMaxSize;
            // One clock reading serves both times; the last-request time moves on with the first
            // read or write.
            row.timeInitiated = row.timeLastRequest = now_();
            connections_.push_back(std::move(row));
        }
        break;
    // This line carries both userref and cref and so ties the row made at the request to the
    // number that later lines use.
    case Kind::CrefAssigned: {
        const std::int64_t userref = NumberOf(line, "userref");
        const auto row = std::find_if(connections_.begin(), connections_.end(),
                                      [userref](const Connection& c) { return c.userref == userref; });
        if (row != connections_.end())
            row->cref = NumberOf(line, "cref");
        break;
    }
    case Kind::InitiateRefused:
    // Only the connection goes. Its open requests stay listed with the address they copied when
    // they were added.
    case Kind::Abort:
        EraseConnection(NumberOf(line, "cref"));
        break;
    case Kind::InitiateAnswer:
        // Replaces the default size; if the line names no maxsize, the negative code of NumberOf
        // is stored.
        if (Connection* row = FindByCref(NumberOf(line, "cref")))
            row->maxSize = NumberOf(line, "maxsize");
        break;
    case Kind::ReadRequest:
        TrackRequest(line, ReadJob, true);
        break;
    case Kind::ReadAnswer:
        TrackAnswer(line, ReadJob);
        break;
    case Kind::WriteRequest:
        TrackRequest(line, WriteJob, false);
        break;
    case Kind::WriteAnswer:
        TrackAnswer(line, WriteJob);
        break;
    case Kind::FdlRequest:
        TrackFdl(true);
        break;
    case Kind::FdlAnswer:
        TrackFdl(false);
        break;
    }
}

std::vector<std::string> TrafficTracker::ConnectionLines() const
{
    std::vector<std::string> lines;
    // The number is the row's present position, so it shifts down when an earlier connection is
    // erased; the cref is the lasting identity.
    std::size_t number = 0;
    for (const Connection& row : connections_)
        lines.push_back("Connection " + std::to_string(++number) + ": cref=" + std::to_string(row.cref) +
                        ", addr=" + std::to_string(row.address) + ", userref=" + std::to_string(row.userref));
    return lines;
}

} // namespace quandrix
