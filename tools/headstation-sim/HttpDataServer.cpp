/*
 * Answers HTTP queries for device data from a simulated state, and can spoil or delay the answers
 * on purpose. One thread accepts connections and gives each its own thread, which cuts request
 * heads out of the byte stream, parses and records them, then picks the fault, waits any delay,
 * builds the body and sends it. Respond takes the same path from head to answer without a socket,
 * fault or delay. The device state and the answer settings share lock_, which the helpers take for
 * themselves, so a caller must not already hold it; AnswerItem alone expects it held. A stopped
 * server can be started again.
 */
#include "tools/headstation-sim/HttpDataServer.h"

#include <chrono>
#include <cstdio>
#include <sstream>

namespace headstation {

namespace {

using namespace std::chrono_literals;

// The separators nest: fields make an item, items make the answer to one asked item, and GroupSep
// parts those answers. Values must not contain these three bytes, as escaped() passes them
// through.
constexpr char GroupSep = 0x1D;
constexpr char ItemSep = 0x1E;
constexpr char FieldSep = 0x1F;
constexpr std::size_t ChunkBytes = 100;
constexpr std::size_t OverLongBytes = 12000;
constexpr int ActionDone = 200;
constexpr int ActionForbidden = 403;
// One bit for each of the four networks, 0 to 3.
constexpr int AllNetworks = 15;

std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    // getline gives no last piece when the text ends in the separator, so it is added here: "a+"
    // yields "a" and "", while an empty text yields no pieces at all.
    if (!text.empty() && text.back() == separator)
        pieces.emplace_back();
    return pieces;
}

struct QueryItem {
    std::string group;
    std::string item;
};

// The items a query asks, in order: "group=item+item&group=item".
std::vector<QueryItem> queryItems(const std::string& query)
{
    std::vector<QueryItem> asked;
    for (const std::string& groupText : splitText(query, '&')) {
        const std::size_t equals = groupText.find('=');
        const std::string name = groupText.substr(0, equals);
        // A group without "=" or with nothing after it gets an empty list and so adds no items.
        // "property=serial+uptime&setting=port-update" gives three entries, the first two both in
        // group "property". Repeated items are kept and answered again.
        const std::string list = equals == std::string::npos ? std::string() : groupText.substr(equals + 1);
        for (const std::string& item : splitText(list, '+'))
            asked.push_back({name, item});
    }
    return asked;
}

// Values are sent as they are, except "%", which the client decodes before anything else.
std::string escaped(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// An empty list and a list of one empty value both encode to an empty text.
std::string fields(const std::vector<std::string>& values)
{
    std::string item;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            item += FieldSep;
        item += escaped(values[i]);
    }
    return item;
}

std::string items(const std::vector<std::string>& encodedItems)
{
    std::string group;
    for (std::size_t i = 0; i < encodedItems.size(); ++i) {
        if (i > 0)
            group += ItemSep;
        group += encodedItems[i];
    }
    return group;
}

// Upper case without leading zeros, so 100 becomes "64". Chunk sizes use it as well as data
// fields.
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

bool smallNumber(const std::string& digits, unsigned& number)
{
    // At most six digits, so stoul can neither throw nor overflow and the result is at most
    // 999999. Signs and blanks are refused, and number stays untouched on failure.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = static_cast<unsigned>(std::stoul(digits));
    return true;
}

// "name:number" -> number; false when the item has another name or no number.
bool itemNumber(const std::string& item, const std::string& name, unsigned& number)
{
    // The length test comes first so that item[name.size()] exists and at least one character
    // follows the colon: "livelist:" fails, "livelist:2" gives 2. A further colon, as in
    // "livelist:2:3", fails in smallNumber.
    if (item.size() <= name.size() + 1 || item.compare(0, name.size(), name) != 0 || item[name.size()] != ':')
        return false;
    return smallNumber(item.substr(name.size() + 1), number);
}

// "name:first:second" -> both numbers.
bool itemNumbers(const std::string& item, const std::string& name, unsigned& first, unsigned& second)
{
    const std::string prefix = name + ":";
    if (item.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = item.substr(prefix.size());
    const std::size_t colon = rest.find(':');
    // For "statistics:0:1" the rest is "0:1", giving 0 and 1. When only the second number is bad,
    // first has already been written, so callers must use neither after false.
    return colon != std::string::npos && smallNumber(rest.substr(0, colon), first) &&
           smallNumber(rest.substr(colon + 1), second);
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // The padding sign "=" also ends up here; the decoder handles it before calling this where
    // padding is allowed.
    return -1;
}

} // namespace

HttpDataServer::HttpDataServer(std::uint8_t cookieMultiplier)
    : cookieMultiplier_(cookieMultiplier)
{
    // Fills the tables with zeros. AnswerItem gives values only for statistics present in this
    // map, so the keys set here decide which ones can be asked.
    for (unsigned statistic : {0u, 1u, 2u, 3u, 4u})
        state_.statistics[statistic] = {};
}

// The threads use this object's members, and destroying a std::thread that is still joinable would
// end the program, so all are joined first.
HttpDataServer::~HttpDataServer() { Stop(); }

bool HttpDataServer::Start(const std::string& address, std::uint16_t port)
{
    std::lock_guard<std::mutex> run(runLock_);
    // Stop joins this thread, which makes it no longer joinable, so a later Start gets past this
    // test.
    if (acceptThread_.joinable())
        return false; // already serving
    int error = 0;
    listener_ = net::TcpListener::listen(address, port, 8, &error);
    if (!listener_.valid())
        return false;
    port_ = listener_.port();
    // Both the flag and the waker must be reset before the thread starts, or AcceptLoop would see
    // the old stop and return at once.
    stopping_ = false;
    waker_.clear(); // a server stopped before may start again
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void HttpDataServer::Stop()
{
    std::lock_guard<std::mutex> run(runLock_);
    // The flag is set before the wake, so that a thread woken from its wait already finds it true.
    stopping_ = true;
    waker_.wake();
    // The accept thread ends first, so no connection can be added once the list is taken below.
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::list<Connection> connections;
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        connections.swap(connections_);
    }
    // Joined without connectionsLock_, as a connection may need a while to notice the stop.
    for (Connection& connection : connections)
        connection.thread.join();
    listener_.close();
}

// The callback runs with lock_ held. It must not call State, a setter or AnswerBody on the same
// server, because the mutex is not recursive.
void HttpDataServer::UpdateState(const std::function<void(SimDeviceState&)>& change)
{
    std::lock_guard<std::mutex> guard(lock_);
    change(state_);
}

SimDeviceState HttpDataServer::State() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

void HttpDataServer::SetBodyEncoding(BodyEncoding encoding)
{
    std::lock_guard<std::mutex> guard(lock_);
    encoding_ = encoding;
}

void HttpDataServer::SetSendPieceSize(std::size_t bytes, std::chrono::milliseconds pause)
{
    std::lock_guard<std::mutex> guard(lock_);
    pieceSize_ = bytes;
    piecePause_ = pause;
}

void HttpDataServer::SetFault(HttpFault fault, std::optional<std::size_t> answers)
{
    std::lock_guard<std::mutex> guard(lock_);
    fault_ = fault;
    faultAnswers_ = answers;
}

// The count is shared by all connections. With SetFault(fault, 2) the first two calls return the
// fault, the second also clears it, and the third returns None.
HttpFault HttpDataServer::TakeFault()
{
    std::lock_guard<std::mutex> guard(lock_);
    // A count of 0 set by the caller means no faulty answer; without this test the decrement below
    // would wrap around.
    if (faultAnswers_ && *faultAnswers_ == 0) {
        fault_ = HttpFault::None;
        faultAnswers_.reset();
    }
    const HttpFault fault = fault_;
    if (faultAnswers_ && --*faultAnswers_ == 0) {
        fault_ = HttpFault::None;
        faultAnswers_.reset();
    }
    return fault;
}

void HttpDataServer::SetAnswerDelay(const std::string& item, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (delay.count() <= 0)
        delays_.erase(item);
    else
        delays_[item] = delay;
}

bool HttpDataServer::DelayAnswer(const std::string& query)
{
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The longest delay among the asked items counts, not their sum: items with 50 ms and 200
        // ms make the answer wait 200 ms. The lock is released before the wait, so other
        // connections go on being served.
        for (const QueryItem& asked : queryItems(query)) {
            if (const auto found = delays_.find(asked.item); found != delays_.end())
                delay = std::max(delay, found->second);
        }
    }
    const auto until = std::chrono::steady_clock::now() + delay;
    // Sleeps in slices of at most 5 ms so that Stop is noticed soon. If the time runs out between
    // test and sleep, the slice is negative and sleep_for returns at once.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            5ms, until - std::chrono::steady_clock::now()));
    return !stopping_;
}

// Overrides are found by the item text alone, so one applies whichever group the item is asked in.
void HttpDataServer::SetAnswerOverride(const std::string& item, const std::string& rawItems)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (rawItems.empty())
        overrides_.erase(item);
    else
        overrides_[item] = rawItems;
}

void HttpDataServer::SetRecordRequests(bool record)
{
    requests_.setEnabled(record);
}

std::string HttpDataServer::Respond(const std::string& head)
{
    const SimRequest request = ParseRequest(head);
    requests_.add(request);
    // rfind from position 0 tests the start of the target only. The path must end there or go on
    // with "?", so "/data_srv.cgi2" is not known.
    const bool known = request.target == "/data_srv.cgi" || request.target.rfind("/data_srv.cgi?", 0) == 0;
    if (!known)
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found";
    return HttpAnswer(AnswerBody(request.query, request), HttpFault::None);
}

std::vector<SimRequest> HttpDataServer::Requests() const
{
    return requests_.entries();
}

void HttpDataServer::AcceptLoop()
{
    while (!stopping_) {
        int error = 0;
        net::TcpSocket socket = listener_.accept(net::kNoTimeout, &waker_, &error);
        if (!socket.valid()) {
            if (stopping_ || error == ECANCELED)
                return;
            std::this_thread::sleep_for(10ms); // a failed accept (out of descriptors) must not spin
            continue;
        }
        // Counts from 1 and is not reset by Start, so connection numbers go on rising after a
        // restart.
        const std::size_t connection = ++accepted_;
        socket.setNoDelay(true);
        std::lock_guard<std::mutex> guard(connectionsLock_);
        // Ended threads are still joinable and must be joined before their entry is erased. The
        // done flag is set as the thread's last step, so this join is brief, and running
        // connections are skipped.
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
        // Shared between the thread and the list entry, because the thread may run, and even
        // finish, before the entry exists.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, done, connection, s = std::move(socket)]() mutable {
            Serve(std::move(s), connection);
            done->store(true);
        });
        connections_.push_back(Connection{std::move(thread), std::move(done)});
    }
}

// Undoes base64 in groups of four characters, then shifts each byte back. An empty input gives an
// empty password, not a failure.
std::optional<std::string> HttpDataServer::DecodeCookiePassword(const std::string& encoded, std::uint32_t serial,
                                                                std::uint8_t multiplier)
{
    if (encoded.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = encoded[i + static_cast<std::size_t>(k)];
            // Padding is accepted only as the last one or two characters of the whole text; any
            // other character after it is refused below.
            if (c == '=' && i + 4 == encoded.size() && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return std::nullopt;
            values[k] = base64Value(c);
            if (values[k] < 0)
                return std::nullopt;
        }
        // Four 6-bit values make 24 bits, that is three bytes, less one for each padding sign.
        // "QUI=" gives 16, 20, 8 and 0, so 0x414200, and one padding sign leaves the two bytes
        // "AB".
        const unsigned group = (static_cast<unsigned>(values[0]) << 18) | (static_cast<unsigned>(values[1]) << 12) |
                               (static_cast<unsigned>(values[2]) << 6) | static_cast<unsigned>(values[3]);
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    // The shift follows the serial number's last decimal digit, with C's sign rule for the remainder.
    const int amount = (static_cast<std::int32_t>(serial) % 10) * multiplier;
    // With serial 1234 and multiplier 7 the amount is 4 * 7 = 28, so byte 143 becomes 115, the
    // letter "s". The result wraps within one byte. A serial above 2147483647 counts as negative
    // and shifts the other way.
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) - amount);
    return bytes;
}

// Takes lock_ while it checks a cookie. The verdict in cookieValid is that of this moment, so
// credentials changed during an answer delay do not alter it.
SimRequest HttpDataServer::ParseRequest(const std::string& head) const
{
    SimRequest request;
    request.rawHeaders = head;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t first = requestLine.find(' ');
    const std::size_t last = requestLine.rfind(' ');
    // The target lies between the first and the last space; with fewer than two spaces it stays
    // empty, which later leads to the 404 answer.
    if (first != std::string::npos && last > first)
        request.target = requestLine.substr(first + 1, last - first - 1);
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        request.query = request.target.substr(question + 1);

    std::size_t position = lineEnd;
    // position stands on the line end before the next line, and the 2 steps over CR LF. The loop
    // ends at the last CR LF of the head or when no further line end is found.
    while (position != std::string::npos && position + 2 < head.size()) {
        position += 2;
        const std::size_t end = head.find("\r\n", position);
        const std::string line = head.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end;
        if (line.rfind("Cookie:", 0) != 0)
            continue;
        const std::size_t at = line.find("userpass=");
        if (at == std::string::npos)
            continue;
        // The 9 is the length of "userpass=". The value ends at ";" or at the line's end, and its
        // first colon parts the user from the encoded password.
        std::string value = line.substr(at + 9);
        value = value.substr(0, value.find(';'));
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos)
            continue;
        request.hadCookie = true;
        request.cookieUser = value.substr(0, colon);
        std::lock_guard<std::mutex> guard(lock_);
        const auto password = DecodeCookiePassword(value.substr(colon + 1), state_.serialNumber, cookieMultiplier_);
        // A password that cannot be decoded is recorded as empty, with hadCookie true and
        // cookieValid false.
        request.cookiePassword = password.value_or("");
        request.cookieValid = password && request.cookieUser == state_.user && *password == state_.password;
    }
    return request;
}

std::string HttpDataServer::AnswerItem(const std::string& group, const std::string& item, bool authorised)
{
    // Caller holds lock_.
    const auto overridden = overrides_.find(item);
    // Looked up before anything else, so an overridden action needs no cookie and changes nothing
    // in the state. The text goes out raw, without escaping.
    if (overridden != overrides_.end())
        return overridden->second;
    SimDeviceState& s = state_;
    unsigned a = 0, b = 0;
    if (group == "property") {
        if (item == "sysDeviceName")
            return fields({s.deviceName});
        if (item == "serial")
            return fields({s.serialText});
        if (item == "swversion")
            return fields({s.softwareVersion});
        if (item == "macaddr")
            return fields({s.macAddress});
        if (item == "uptime")
            return fields({s.uptime});
        if (item == "time")
            return fields({s.deviceTime});
        if (item == "SerialNoPad")
            return fields({std::to_string(s.serialNumber)});
        if (item == "Maintenance-Enabled")
            return fields({s.reportMaintenance ? std::to_string(s.maintenanceMask) : std::string()});
    } else if (group == "setting") {
        if (item == "port-update")
            return fields({std::to_string(s.updatePort)});
    } else if (group == "data") {
        // The order of tests matters: a and b are set by the first, and count(a) keeps the lookup
        // below from adding a new statistic to the map. A network above 3 falls through to the
        // empty answer.
        if (itemNumbers(item, "statistics", a, b) && s.statistics.count(a) && b < 4) {
            std::vector<std::string> values;
            for (int value : s.statistics[a][b])
                values.push_back(std::to_string(value));
            return fields(values);
        }
        if (itemNumber(item, "livelist", a) && a < 4) {
            std::vector<std::string> values;
            // Live list values go out in hexadecimal, 10 as "A", unlike the decimal statistics.
            for (int value : s.livelists[a])
                values.push_back(hex(static_cast<unsigned>(value)));
            return fields(values);
        }
        if (itemNumber(item, "bargraphData", a) && a < 10) {
            const SimSlot& slot = s.slots[a];
            if (!slot.hasBargraph)
                return fields({"0"});
            // Slot number and count come first as items of one field each, then one item of four
            // fields for each station. The count is a setting of its own, not the length of the
            // station list.
            std::vector<std::string> list{fields({std::to_string(a)}), fields({std::to_string(slot.bargraphCount)})};
            for (const SimSlot::Station& station : slot.stations)
                list.push_back(fields({std::to_string(station.address), std::to_string(station.level),
                                       std::to_string(station.upperChecked), std::to_string(station.lowerChecked)}));
            return items(list);
        }
        if (itemNumber(item, "bargraphlimit", a) && a < 10)
            return fields({std::to_string(s.slots[a].bargraphLowerLimit), std::to_string(s.slots[a].bargraphUpperLimit)});
        if (item == "ScopeSpecificData") {
            std::vector<std::string> list;
            // Every slot gives an item, even when its only field is empty, so the client can tell
            // the slot by position: ten slots, nine separators.
            for (const SimSlot& slot : s.slots)
                list.push_back(fields(slot.measurement));
            return items(list);
        }
        if (item == "clusterstatus") {
            std::vector<std::string> list;
            for (const SimSlot& slot : s.slots)
                list.push_back(fields({hex(slot.statusA), hex(slot.statusB)}));
            return items(list);
        }
    } else if (group == "action") {
        // Checked before the action's name, so without a valid cookie even an unknown action gets
        // 403. The code is a field of the body; the HTTP status is still 200.
        if (!authorised)
            return fields({std::to_string(ActionForbidden), "Forbidden"});
        if (itemNumber(item, "resetlivelist", a) && a < 4) {
            s.livelists[a] = {};
            return fields({std::to_string(ActionDone), "OK"});
        }
        if (itemNumber(item, "resetallstatistic", a) && a < 4) {
            // Clears one network in all statistics; the other networks keep their values.
            for (auto& statistic : s.statistics)
                statistic.second[a] = {};
            return fields({std::to_string(ActionDone), "OK"});
        }
        if (itemNumber(item, "ResetBargraph", a) && a < 10) {
            // hasBargraph and the count stay, so the slot's next answer still has its two leading
            // items, but no stations.
            s.slots[a].stations.clear();
            return fields({std::to_string(ActionDone), "OK"});
        }
        if (item == "clearalldata") {
            // Zeroes the values but keeps the map's keys, so the statistics can still be asked.
            for (auto& statistic : s.statistics)
                statistic.second = {};
            s.livelists = {};
            return fields({std::to_string(ActionDone), "OK"});
        }
        const bool enable = itemNumber(item, "EnableMaintenanceMode", a);
        if (enable || itemNumber(item, "DisableMaintenanceMode", a)) {
            // The mask asked is cut to the four network bits, so 21 acts as 5. Enabling 5 on a
            // current mask of 2 gives 7; disabling 5 again gives 2. With maintenanceMaskApplied at
            // 1, only network 0 would change.
            const int mask = s.maintenanceMaskApplied >= 0 ? s.maintenanceMaskApplied : static_cast<int>(a) & AllNetworks;
            if (enable)
                s.maintenanceMask |= mask;
            else
                s.maintenanceMask &= ~mask;
            if (s.maintenanceReadBackOnly)
                return fields({""});
            return fields({std::to_string(ActionDone), "OK"});
        }
    }
    // Unknown groups, unknown items and numbers out of range all get one empty field, so the
    // answers keep their places in the body.
    return fields({""});
}

std::string HttpDataServer::AnswerBody(const std::string& query, const SimRequest& request)
{
    // Held for the whole query, so all items come from one state and actions work in the order
    // asked: "action=clearalldata&data=livelist:0", with a valid cookie, already reports zeros.
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> groups;
    for (const QueryItem& asked : queryItems(query))
        groups.push_back(AnswerItem(asked.group, asked.item, request.cookieValid));
    std::string body;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0)
            body += GroupSep;
        // One separator between the answers to items, not between the groups of the query:
        // "property=serial+uptime" gives two parts.
        body += groups[i];
    }
    return body;
}

bool HttpDataServer::SendPieces(net::TcpSocket& socket, const std::string& bytes)
{
    std::size_t piece = 0;
    std::chrono::milliseconds pause;
    {
        std::lock_guard<std::mutex> guard(lock_);
        piece = pieceSize_;
        pause = piecePause_;
    }
    // Zero means one single piece. With an empty text the step stays 0, but then the loop does not
    // run. With 250 bytes and pieces of 100, it sends 100, 100 and 50.
    if (piece == 0)
        piece = bytes.size();
    for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
        if (offset > 0)
            std::this_thread::sleep_for(pause); // so the client sees the answer arrive in parts
        // Tested after the pause, so that a stop during it sends no further piece.
        if (stopping_)
            return false;
        const std::size_t length = std::min(piece, bytes.size() - offset);
        if (socket.writeAll(bytes.data() + offset, length, 2000ms, &waker_).status != net::IoResult::Status::Ok)
            return false;
    }
    return true;
}

std::string HttpDataServer::HttpAnswer(const std::string& body, HttpFault fault) const
{
    BodyEncoding encoding;
    {
        std::lock_guard<std::mutex> guard(lock_);
        encoding = encoding_;
    }
    const std::string payload = fault == HttpFault::OverLong ? std::string(OverLongBytes, 'a') : body;
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: keep-alive\r\n";
    if (fault == HttpFault::BrokenChunks) {
        answer += "Transfer-Encoding: chunked\r\n\r\n4\r\nabcdXX0\r\n\r\n";
    } else if (encoding == BodyEncoding::Chunked) {
        answer += "Transfer-Encoding: chunked\r\n\r\n";
        // Chunk sizes are hexadecimal, as HTTP demands: a payload of 250 bytes goes out as "64",
        // "64" and "32", then the "0" chunk. An empty payload sends the last chunk alone.
        for (std::size_t offset = 0; offset < payload.size(); offset += ChunkBytes) {
            const std::string chunk = payload.substr(offset, ChunkBytes);
            answer += hex(static_cast<unsigned>(chunk.size())) + "\r\n" + chunk + "\r\n";
        }
        answer += "0\r\n\r\n";
    } else {
        answer += "Content-Length: " + std::to_string(payload.size()) + "\r\n\r\n" + payload;
    }
    if (fault == HttpFault::Garbage)
        answer = "\x01\x02 this is no answer \x7f";
    // Cuts the finished answer, headers included, so where it breaks off depends on the length of
    // the body.
    if (fault == HttpFault::CloseEarly)
        answer.resize(answer.size() / 2);
    return answer;
}

bool HttpDataServer::SendAnswer(net::TcpSocket& socket, const std::string& body, HttpFault fault)
{
    if (fault == HttpFault::Endless)
        return SendEndless(socket);
    // False tells Serve to leave, which ends the connection: after a failed send, or on purpose
    // after half an answer.
    return SendPieces(socket, HttpAnswer(body, fault)) && fault != HttpFault::CloseEarly;
}

bool HttpDataServer::SendEndless(net::TcpSocket& socket)
{
    BodyEncoding encoding;
    {
        std::lock_guard<std::mutex> guard(lock_);
        encoding = encoding_;
    }
    const bool chunked = encoding == BodyEncoding::Chunked;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: keep-alive\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: 1099511627776\r\n\r\n";
    // A block is a complete chunk with its size line, or 100 plain bytes under a Content-Length.
    const std::string block = chunked ? hex(static_cast<unsigned>(ChunkBytes)) + "\r\n" + std::string(ChunkBytes, 'a') + "\r\n"
                                      : std::string(ChunkBytes, 'a');
    if (!SendPieces(socket, head))
        return false;
    // Until the client gives up on the answer and closes the connection (or the server stops).
    while (SendPieces(socket, block))
        std::this_thread::sleep_for(1ms);
    return false;
}

void HttpDataServer::Serve(net::TcpSocket socket, std::size_t connection)
{
    // Bytes read but not yet used. Several requests may arrive in one read, so what follows a head
    // stays here for the next round.
    std::string pending;
    char block[4096];
    while (!stopping_) {
        const std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            // Tested before each read, so the buffer can pass the limit by up to one block of 4096
            // bytes.
            if (pending.size() > MaxRequestHead)
                return;
            const net::IoResult got = socket.readSome(block, sizeof block, 200ms, &waker_);
            // An idle connection stays open; the timeout only brings the loop back to test
            // stopping_.
            if (got.status == net::IoResult::Status::TimedOut)
                continue;
            if (got.status != net::IoResult::Status::Ok)
                return;
            pending.append(block, got.count);
            continue;
        }
        const std::string head = pending.substr(0, headEnd + 4);
        pending.erase(0, headEnd + 4);
        SimRequest request = ParseRequest(head);
        request.connection = connection;
        // Recorded before fault and delay, so requests that never get an answer are listed too.
        requests_.add(request);
        // Taken before the target is checked, so a request that gets a 404 also uses up one of the
        // counted faults, though its answer goes out whole.
        const HttpFault fault = TakeFault();
        // The connection stays open and the next request is read. No body is built, so an action
        // in this request has no effect.
        if (fault == HttpFault::Silent)
            continue;
        if (!DelayAnswer(request.query))
            return;
        const bool known = request.target == "/data_srv.cgi" || request.target.rfind("/data_srv.cgi?", 0) == 0;
        if (!known) {
            const std::string answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found";
            if (!SendPieces(socket, answer))
                return;
            continue;
        }
        // The body is built before the fault spoils the answer, so an action takes effect even if
        // the client gets garbage.
        if (!SendAnswer(socket, AnswerBody(request.query, request), fault))
            return;
    }
}

} // namespace headstation
