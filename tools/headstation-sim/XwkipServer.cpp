/*
 * Serves framed requests over TCP and can spoil its own answers on demand. On the server's thread
 * readFrom gathers bytes, cuts them into frames and records them; serve gets the answers from a
 * registered handler or from answerOwn; transmit builds each frame, applies a queued fault and
 * passes it to writeTo. Frames sent unasked from other threads join at transmit. mutex_ guards
 * handlers, faults, counts and packing, and is released before handlers run or sockets are
 * written.
 */
#include "tools/headstation-sim/XwkipServer.h"

#include "tools/headstation-sim/SimBase64.h"

#include <algorithm>
#include <array>
#include <optional>

namespace headstation {

namespace {

// Bounds how long a peer that does not read can hold up a writer, which may be the thread serving
// all connections.
constexpr std::chrono::milliseconds kWriteTimeout {2000};

} // namespace

struct XwkipServer::Connection : StationConnection {
    // Held for a whole write, so that frames sent from several threads do not mix in the stream.
    std::mutex writeMutex;
    Session session;
};

XwkipServer::XwkipServer(Options options)
    : options_(std::move(options))
{
}

XwkipServer::XwkipServer()
    : XwkipServer(Options {})
{
}

XwkipServer::~XwkipServer()
{
    // Left to the base destructor, this would come too late: the overrides and the members they
    // use would be gone.
    stop();
}

bool XwkipServer::start(std::string* error)
{
    return listenAndServe(options_.address, options_.port, error);
}

void XwkipServer::setHandler(std::uint16_t command, Handler handler)
{
    std::lock_guard lock(mutex_);
    // Setting an empty handler brings the station's own answer back, as serve tests the handler
    // before calling it.
    handlers_[command] = std::move(handler);
}

void XwkipServer::queueFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    // Faults are used up in queue order, one per transmitted frame, whichever connection the frame
    // goes to.
    faults_.push_back(fault);
}

void XwkipServer::setPacking(Packing packing)
{
    std::lock_guard lock(mutex_);
    options_.packing = packing;
}

void XwkipServer::sendFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload)
{
    const XwkipAnswer frame {command, flags, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    // openConnections returns a copy and releases mutex_, which transmit locks itself. Each
    // connection's frame takes its own fault: with one queued and two connections open, only the
    // first is affected.
    for (const auto& connection : openConnections<Connection>())
        transmit(connection, frame);
}

void XwkipServer::setConnectionClosedHandler(std::function<void(int connection)> handler)
{
    std::lock_guard lock(mutex_);
    closedHandler_ = std::move(handler);
}

void XwkipServer::sendFrameTo(int connection, std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload)
{
    const XwkipAnswer frame {command, flags, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    for (const auto& open : openConnections<Connection>())
        if (open->id == connection)
            transmit(open, frame);
}

void XwkipServer::sendRaw(std::span<const std::uint8_t> bytes)
{
    // Goes round transmit, so raw bytes use up no queued fault.
    for (const auto& connection : openConnections<Connection>())
        writeTo(connection, bytes);
}

std::vector<XwkipRequest> XwkipServer::received() const
{
    return received_.entries();
}

void XwkipServer::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    commandCounts_.clear();
}

std::size_t XwkipServer::requestCount(std::uint16_t command) const
{
    std::lock_guard lock(mutex_);
    const auto found = commandCounts_.find(command);
    return found == commandCounts_.end() ? 0 : found->second;
}

bool XwkipServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    return received_.waitForAdded(count, timeout);
}

std::size_t XwkipServer::connectionCount() const
{
    return openConnections<Connection>().size();
}

std::shared_ptr<StationConnection> XwkipServer::newConnection()
{
    return std::make_shared<Connection>();
}

bool XwkipServer::admitLocked(StationConnection& connection)
{
    static_cast<Connection&>(connection).session.id = connection.id;
    // With the default limit of 4, an open count of 3 admits the connection and 4 refuses it.
    return static_cast<int>(openCountLocked()) < options_.maxConnections;
}

void XwkipServer::refuse(StationConnection& connection)
{
    // A station without a free connection says so and hangs up.
    const auto refusal = buildFrame(kCmdTcpDisconnect, kResultConnectionLimit, {});
    connection.socket.writeAll(refusal.data(), refusal.size(), kWriteTimeout);
    connection.socket.shutdownSend();
}

void XwkipServer::readFrom(const std::shared_ptr<StationConnection>& station)
{
    const auto connection = std::static_pointer_cast<Connection>(station);
    std::array<std::uint8_t, 4096> chunk;
    // Waits for nothing, because this thread serves the other connections too. A longer frame is
    // gathered in pending over several calls.
    const net::IoResult read = connection->socket.readSome(chunk.data(), chunk.size(), std::chrono::milliseconds(0));
    if (read.status == net::IoResult::Status::TimedOut)
        return;
    if (read.status != net::IoResult::Status::Ok) {
        drop(connection);
        return;
    }
    auto& pending = connection->pending;
    pending.insert(pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(read.count));
    // One read can complete several frames: 13 bytes holding an 8-byte frame and 5 of the next
    // serve the first and keep the 5. closed is tested again because serving a frame may drop the
    // connection.
    while (pending.size() >= 2 && !connection->closed) {
        const std::size_t length = getLe16(pending, 0);
        XwkipRequest request;
        request.connection = connection->id;
        // The length counts the whole frame, its own two bytes included. A length of 0 let through
        // would remove nothing from pending and never end the loop.
        if (length < 8 || length > kMaxFrameBytes) {
            // The stream cannot be cut any more: a real station hangs up.
            request.raw = pending;
            request.problem = "bad length " + std::to_string(length);
            received_.add(std::move(request));
            drop(connection);
            return;
        }
        if (pending.size() < length)
            return;
        request.raw.assign(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        ParsedFrame parsed = parseFrame(request.raw);
        request.frame = std::move(parsed.frame);
        request.problem = std::move(parsed.problem);
        // A frame with a usable length but another problem is recorded and left unanswered; the
        // connection stays, since the next frame's start is still known.
        if (request.problem.empty()) {
            std::lock_guard lock(mutex_);
            ++commandCounts_[request.frame.command];
        }
        // Added after the count, so a test woken by the record finds requestCount up to date, and
        // before serving, so a client that has its answer finds the request recorded.
        received_.add(request);
        if (request.problem.empty())
            serve(connection, std::move(request));
    }
}

void XwkipServer::serve(const std::shared_ptr<Connection>& connection, XwkipRequest request)
{
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find(request.frame.command);
        // Copied so that it runs without mutex_: a handler may then call sendFrame or setHandler,
        // which lock it, and may even replace itself.
        if (found != handlers_.end())
            handler = found->second;
    }
    const std::vector<XwkipAnswer> answers = handler ? handler(request, connection->session) : answerOwn(request, connection->session);
    for (const XwkipAnswer& answer : answers)
        transmit(connection, answer);
}

std::vector<XwkipAnswer> XwkipServer::answerOwn(const XwkipRequest& request, Session& session) const
{
    const SimFrame& frame = request.frame;
    switch (frame.command) {
    case kCmdLogin: {
        // "user:base64(password)" and a NUL.
        const std::string text(frame.payload.begin(), std::find(frame.payload.begin(), frame.payload.end(), 0));
        const auto colon = text.find(':');
        // Without a NUL, text spans the whole payload and the login is refused. "admin:YWJj" with
        // its NUL is 11 bytes against a text of 10, and the part after the colon decodes to "abc".
        bool ok = colon != std::string::npos && frame.payload.size() > text.size();
        const std::string password = ok ? decodeBase64(std::string_view(text).substr(colon + 1), &ok) : std::string();
        // Set anew by each attempt, so a failed login also ends an earlier successful one.
        session.loggedIn = ok && text.substr(0, colon) == options_.user && password == options_.password;
        return {{kCmdLogin, static_cast<std::uint16_t>(session.loggedIn ? 0 : kResultRefused), {}}};
    }
    case kCmdFunctionsClaim:
        return {{kCmdFunctionsClaim, static_cast<std::uint16_t>(options_.loginRequired && !session.loggedIn ? kResultRefused : 0), {}}};
    default:
        return {{kCmdUnknown, kResultRefused, {}}};
    }
}

void XwkipServer::transmit(const std::shared_ptr<Connection>& connection, const XwkipAnswer& answer)
{
    std::optional<Fault> fault;
    Packing packing;
    {
        std::lock_guard lock(mutex_);
        if (!faults_.empty()) {
            // Taken off under the lock, so two threads sending at once cannot use the same fault.
            fault = faults_.front();
            faults_.pop_front();
        }
        packing = options_.packing;
    }
    std::vector<std::uint8_t> bytes = buildFrame(answer.command, answer.flags, answer.payload, packing);
    if (!fault) {
        writeTo(connection, bytes);
        return;
    }
    switch (*fault) {
    case Fault::BadChecksum:
        // The checksum is the last two bytes; adding one changes it even at 0xFFFF, which wraps to
        // 0.
        putLe16(bytes, bytes.size() - 2, static_cast<std::uint16_t>(getLe16(bytes, bytes.size() - 2) + 1));
        writeTo(connection, bytes);
        break;
    case Fault::LengthTooLarge:
        putLe16(bytes, 0, static_cast<std::uint16_t>(kMaxFrameBytes + 1));
        writeTo(connection, bytes);
        break;
    case Fault::LengthTooSmall:
        putLe16(bytes, 0, 7);
        writeTo(connection, bytes);
        break;
    case Fault::CloseMidFrame:
        // Of a 20-byte frame 10 bytes go out, the intact length among them, so the client is left
        // waiting for the rest.
        writeTo(connection, std::span<const std::uint8_t>(bytes).first(bytes.size() / 2));
        drop(connection);
        break;
    case Fault::Silence:
        break;
    }
}

void XwkipServer::writeTo(const std::shared_ptr<Connection>& connection, std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(connection->writeMutex);
    // closed is read under writeMutex, so a sender that waited behind a failed write sends
    // nothing. A failed write may have left part of a frame in the stream, hence the drop. The
    // closed handler then runs with this writeMutex held.
    if (!connection->closed && connection->socket.writeAll(bytes.data(), bytes.size(), kWriteTimeout).status != net::IoResult::Status::Ok)
        drop(connection);
}

bool XwkipServer::drop(const std::shared_ptr<StationConnection>& connection)
{
    // Only the call that really closes the connection goes on, so the handler hears of each one
    // once. Callers must not hold mutex_, which is locked below.
    if (!StationTcpServer::drop(connection))
        return false;
    std::function<void(int)> closed;
    {
        std::lock_guard lock(mutex_);
        closed = closedHandler_;
    }
    if (closed)
        closed(connection->id);
    return true;
}

} // namespace headstation
