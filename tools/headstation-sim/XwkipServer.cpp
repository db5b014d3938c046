#include "tools/headstation-sim/XwkipServer.h"

#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <poll.h>

namespace headstation {

namespace {

constexpr std::chrono::milliseconds kWriteTimeout {2000};

std::string decodeBase64(std::string_view text, bool* ok)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int held = 0;
    *ok = text.size() % 4 == 0;
    for (std::size_t i = 0; i < text.size() && *ok; ++i) {
        if (text[i] == '=') {
            *ok = i + 2 >= text.size() && text.find_first_not_of('=', i) == std::string_view::npos;
            break;
        }
        const auto value = alphabet.find(text[i]);
        if (value == std::string_view::npos) {
            *ok = false;
            break;
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    return out;
}

} // namespace

struct XwkipServer::Connection {
    int id = 0;
    net::TcpSocket socket;
    std::mutex writeMutex;
    std::vector<std::uint8_t> pending; // bytes of a frame not yet complete
    Session session;
    std::atomic<bool> closed {false};
};

XwkipServer::XwkipServer(Options options)
    : options_(std::move(options))
    , listener_(std::make_unique<net::TcpListener>())
    , waker_(std::make_unique<net::Waker>())
{
}

XwkipServer::XwkipServer()
    : XwkipServer(Options {})
{
}

XwkipServer::~XwkipServer()
{
    stop();
}

bool XwkipServer::start(std::string* error)
{
    int code = 0;
    *listener_ = net::TcpListener::listen(options_.address, options_.port, 16, &code);
    if (!listener_->valid()) {
        if (error != nullptr)
            *error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + " (errno " + std::to_string(code) + ")";
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void XwkipServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    waker_->wake();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    connections_.clear();
    listener_->close();
}

std::uint16_t XwkipServer::port() const
{
    return listener_->port();
}

void XwkipServer::setHandler(std::uint16_t command, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[command] = std::move(handler);
}

void XwkipServer::queueFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void XwkipServer::setPacking(Packing packing)
{
    std::lock_guard lock(mutex_);
    options_.packing = packing;
}

std::vector<std::shared_ptr<XwkipServer::Connection>> XwkipServer::openConnections() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& connection : connections_)
        if (!connection->closed)
            open.push_back(connection);
    return open;
}

void XwkipServer::sendFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload)
{
    const XwkipAnswer frame {command, flags, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    for (const auto& connection : openConnections())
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
    for (const auto& open : openConnections())
        if (open->id == connection)
            transmit(open, frame);
}

void XwkipServer::sendRaw(std::span<const std::uint8_t> bytes)
{
    for (const auto& connection : openConnections())
        writeTo(connection, bytes);
}

void XwkipServer::closeConnections()
{
    for (const auto& connection : openConnections())
        drop(connection);
}

std::vector<XwkipRequest> XwkipServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void XwkipServer::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool XwkipServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

bool XwkipServer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                   [](const auto& connection) { return !connection->closed; }))
            == count;
    });
}

std::size_t XwkipServer::connectionCount() const
{
    return openConnections().size();
}

void XwkipServer::run()
{
    for (;;) {
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            std::erase_if(connections_, [](const auto& connection) { return connection->closed.load(); });
            open = connections_;
        }
        std::vector<pollfd> fds {{listener_->fd(), POLLIN, 0}, {waker_->fd(), POLLIN, 0}};
        for (const auto& connection : open)
            fds.push_back({connection->socket.fd(), POLLIN, 0});
        // The waker ends the wait on stop and on closes from other threads; the time-out is a backstop.
        if (poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        if (fds[1].revents != 0)
            waker_->clear();
        if (fds[0].revents != 0)
            acceptOne();
        for (std::size_t i = 0; i < open.size(); ++i)
            if (fds[i + 2].revents != 0 && !open[i]->closed)
                readFrom(open[i]);
    }
}

void XwkipServer::acceptOne()
{
    int error = 0;
    net::TcpSocket socket = listener_->accept(std::chrono::milliseconds(0), nullptr, &error);
    if (!socket.valid())
        return;
    auto connection = std::make_shared<Connection>();
    connection->socket = std::move(socket);
    bool full;
    {
        std::lock_guard lock(mutex_);
        connection->id = nextConnectionId_++;
        connection->session.id = connection->id;
        full = std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return !c->closed; })
            >= options_.maxConnections;
        if (!full)
            connections_.push_back(connection);
    }
    if (full) {
        // A station without a free connection says so and hangs up.
        const auto refusal = buildFrame(kCmdTcpDisconnect, kResultConnectionLimit, {});
        connection->socket.writeAll(refusal.data(), refusal.size(), kWriteTimeout);
        connection->socket.shutdownSend();
        return;
    }
    changed_.notify_all();
}

void XwkipServer::readFrom(const std::shared_ptr<Connection>& connection)
{
    std::array<std::uint8_t, 4096> chunk;
    const net::IoResult read = connection->socket.readSome(chunk.data(), chunk.size(), std::chrono::milliseconds(0));
    if (read.status == net::IoResult::Status::TimedOut)
        return;
    if (read.status != net::IoResult::Status::Ok) {
        drop(connection);
        return;
    }
    auto& pending = connection->pending;
    pending.insert(pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(read.count));
    while (pending.size() >= 2 && !connection->closed) {
        const std::size_t length = getLe16(pending, 0);
        XwkipRequest request;
        request.connection = connection->id;
        if (length < 8 || length > kMaxFrameBytes) {
            // The stream cannot be cut any more: a real station hangs up.
            request.raw = pending;
            request.problem = "bad length " + std::to_string(length);
            {
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(request));
            }
            changed_.notify_all();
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
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
        }
        changed_.notify_all();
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
        bool ok = colon != std::string::npos && frame.payload.size() > text.size();
        const std::string password = ok ? decodeBase64(std::string_view(text).substr(colon + 1), &ok) : std::string();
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
    if (!connection->closed && connection->socket.writeAll(bytes.data(), bytes.size(), kWriteTimeout).status != net::IoResult::Status::Ok)
        drop(connection);
}

void XwkipServer::drop(const std::shared_ptr<Connection>& connection)
{
    if (connection->closed.exchange(true))
        return;
    // The descriptor itself is closed by the server thread once nobody uses the connection any more.
    connection->socket.shutdownBoth();
    waker_->wake();
    changed_.notify_all();
    std::function<void(int)> closed;
    {
        std::lock_guard lock(mutex_);
        closed = closedHandler_;
    }
    if (closed)
        closed(connection->id);
}

} // namespace headstation
