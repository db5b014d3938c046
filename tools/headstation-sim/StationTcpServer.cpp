/*
 * Runs a TCP server on one thread that waits in poll for new clients, incoming data and wake-ups.
 * Other threads don't remove connections themselves: drop marks one closed and wakes the server
 * thread, which takes it off the list on its next round. The mutex guards the list and the stop
 * flag, and the thread works on a copy of the list so that it holds no lock while waiting or
 * reading.
 */
#include "tools/headstation-sim/StationTcpServer.h"

#include "platform/net/TcpListener.h"
#include "platform/net/Waker.h"

#include <algorithm>
#include <poll.h>

namespace headstation {

StationTcpServer::StationTcpServer()
    : listener_(std::make_unique<net::TcpListener>())
    , waker_(std::make_unique<net::Waker>())
{
}

StationTcpServer::~StationTcpServer()
{
    stop();
}

bool StationTcpServer::listenAndServe(const std::string& address, std::uint16_t port, std::string* error)
{
    int code = 0;
    *listener_ = net::TcpListener::listen(address, port, 16, &code);
    if (!listener_->valid()) {
        if (error != nullptr)
            *error = "cannot listen on " + address + ":" + std::to_string(port) + " (errno " + std::to_string(code) + ")";
        return false;
    }
    // The thread starts only once the listener is valid, because run polls its descriptor from the
    // first round on.
    thread_ = std::thread([this] { run(); });
    return true;
}

// The flag is set before the wake-up so that the woken thread finds it. The list and the listener
// are cleared only after the join, as the thread uses both until it ends. A later call finds no
// thread to join.
void StationTcpServer::stop()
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

std::uint16_t StationTcpServer::port() const
{
    return listener_->port();
}

void StationTcpServer::closeConnections()
{
    for (const auto& connection : openConnections<StationConnection>())
        drop(connection);
}

std::size_t StationTcpServer::openCountLocked() const
{
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                  [](const auto& connection) { return !connection->closed; }));
}

bool StationTcpServer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // The count must match exactly, and closed connections still on the list are left out. The
    // result is false if the time runs out first.
    return changed_.wait_for(lock, timeout, [&] { return openCountLocked() == count; });
}

void StationTcpServer::run()
{
    for (;;) {
        std::vector<std::shared_ptr<StationConnection>> open;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            std::erase_if(connections_, [](const auto& connection) { return connection->closed.load(); });
            open = connections_;
        }
        // The listener and the waker take the first two places, so open[i] belongs to fds[i + 2].
        std::vector<pollfd> fds {{listener_->fd(), POLLIN, 0}, {waker_->fd(), POLLIN, 0}};
        for (const auto& connection : open)
            fds.push_back({connection->socket.fd(), POLLIN, 0});
        // The waker ends the wait on stop and on closes from other threads; the time-out is a backstop.
        if (poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        if (fds[1].revents != 0)
            waker_->clear();
        // A client accepted here joins connections_ but not open, which keeps the indexes below
        // matched; it is polled from the next round.
        if (fds[0].revents != 0)
            acceptOne();
        for (std::size_t i = 0; i < open.size(); ++i)
            if (fds[i + 2].revents != 0 && !open[i]->closed)
                readFrom(open[i]);
    }
}

void StationTcpServer::acceptOne()
{
    int error = 0;
    net::TcpSocket socket = listener_->accept(std::chrono::milliseconds(0), nullptr, &error);
    if (!socket.valid())
        return;
    auto connection = newConnection();
    connection->socket = std::move(socket);
    bool admitted;
    {
        std::lock_guard lock(mutex_);
        // Refused connections use up a number too, so the ids on the list can have gaps. Admission
        // and insertion share one lock, so the list can't change between them.
        connection->id = nextConnectionId_++;
        admitted = admitLocked(*connection);
        if (admitted)
            connections_.push_back(connection);
    }
    if (!admitted) {
        refuse(*connection);
        return;
    }
    changed_.notify_all();
}

bool StationTcpServer::drop(const std::shared_ptr<StationConnection>& connection)
{
    // The exchange lets exactly one caller do the closing when several threads drop the same
    // connection; the others get false.
    if (connection->closed.exchange(true))
        return false;
    // The descriptor itself is closed by the server thread once nobody uses the connection any more.
    connection->socket.shutdownBoth();
    waker_->wake();
    changed_.notify_all();
    return true;
}

} // namespace headstation
