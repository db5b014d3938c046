#pragma once
// The connection handling that the TCP protocol sides of a simulated head station share: it listens,
// accepts, waits on every open connection and a waker in one server thread, and hands readable
// connections to the protocol side. A protocol side derives from it, keeps its own state under
// mutex_, and calls stop() first in its destructor (the server thread calls its overrides).
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net {
class TcpListener;
class Waker;
}

namespace headstation {

struct StationConnection {
    virtual ~StationConnection() = default;

    int id = 0; // numbered from 1 in the order of accepting
    net::TcpSocket socket;
    std::vector<std::uint8_t> pending; // bytes of a frame not yet complete
    std::atomic<bool> closed {false};
};

class StationTcpServer {
public:
    StationTcpServer(const StationTcpServer&) = delete;
    StationTcpServer& operator=(const StationTcpServer&) = delete;

    void stop();
    std::uint16_t port() const;
    void closeConnections();
    // Bounded wait for tests; true once exactly count connections are open.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;

protected:
    StationTcpServer();
    virtual ~StationTcpServer();

    // Listens and starts the server thread; false with *error when the address cannot be used.
    bool listenAndServe(const std::string& address, std::uint16_t port, std::string* error);

    // A new, empty connection of the protocol side's own type.
    virtual std::shared_ptr<StationConnection> newConnection() = 0;
    // Under the lock, with the connection's number given: true keeps it, false refuses it.
    virtual bool admitLocked(StationConnection& connection) = 0;
    // Outside the lock: what a refused connection is told before it is closed.
    virtual void refuse(StationConnection&) {}
    // The connection has bytes to read or was closed by the peer.
    virtual void readFrom(const std::shared_ptr<StationConnection>& connection) = 0;
    // Closes the connection; false when it was closed already.
    virtual bool drop(const std::shared_ptr<StationConnection>& connection);

    template <class Connection>
    std::vector<std::shared_ptr<Connection>> openConnections() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Connection>> open;
        for (const auto& connection : connections_)
            if (!connection->closed)
                open.push_back(std::static_pointer_cast<Connection>(connection));
        return open;
    }
    // Under the lock.
    std::size_t openCountLocked() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;

private:
    void run();
    void acceptOne();

    std::unique_ptr<net::TcpListener> listener_;
    std::unique_ptr<net::Waker> waker_;
    std::vector<std::shared_ptr<StationConnection>> connections_;
    int nextConnectionId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace headstation
