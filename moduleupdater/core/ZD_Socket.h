#pragma once
// The TCP client of the service protocol. Its receive thread copies every received byte into a ring;
// the protocol layer takes bytes out of the ring with Read.
//
// The receive thread sleeps on a condition while there is no connection and while the ring is full,
// so it never spins and never overwrites bytes that were not read yet (the peer is then held back by
// TCP flow control).
#include "discovery/base/BaseThread.h"
#include "platform/net/Waker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {
class TcpSocket;
}

namespace moduleupdater {

class ZD_Socket : public discovery::BaseThread {
public:
    // Result codes of Connect.
    static constexpr int kConnected = 0;
    static constexpr int kAlreadyConnected = 1;
    static constexpr int kHostNotResolved = -2;
    static constexpr int kNoSocket = -3;
    static constexpr int kConnectFailed = -4;
    // A connect without a time-out of the caller's still ends after this long.
    static constexpr std::chrono::seconds kDefaultConnectLimit {20};

    explicit ZD_Socket(std::size_t capacity);
    ~ZD_Socket() override;

    // host: name or address literal; timeoutSeconds <= 0 waits up to kDefaultConnectLimit.
    int Connect(const std::string& host, std::uint16_t port, int timeoutSeconds);
    // 0 closed; -1 was not connected; -2 closed, but shutting the send direction down failed.
    int Disconnect();
    // length on success; -1 not connected; -2 the send failed (the connection is then closed).
    int Send(const std::uint8_t* bytes, std::size_t length);
    // Waits up to `wait` for received bytes, then takes at most count of them out of the ring
    // (destination null: they are dropped). The number of bytes taken.
    std::size_t Read(std::uint8_t* destination, std::size_t count, std::chrono::milliseconds wait = std::chrono::milliseconds(100));

    bool IsConnected() const;
    std::size_t Pending() const; // bytes in the ring not read yet
    std::size_t Capacity() const { return ring_.size(); }

    // Called on the receive thread between a socket read and the store of its bytes. Tests hold the
    // thread there to reconnect under it; set it before connecting.
    void SetBeforeStoreHook(std::function<void()> hook) { beforeStore_ = std::move(hook); }

protected:
    void Execute() override;

private:
    std::size_t UsedLocked() const;
    std::size_t FreeLocked() const;
    int Close(const std::shared_ptr<net::TcpSocket>& expected);

    mutable std::mutex mutex_; // the ring, its indices, the data event and the socket
    std::condition_variable changed_;
    std::shared_ptr<net::TcpSocket> socket_;
    std::vector<std::uint8_t> ring_;
    std::size_t readIndex_ = 0;
    std::size_t writeIndex_ = 0;
    bool dataEvent_ = true;
    net::Waker waker_;
    std::function<void()> beforeStore_;
};

} // namespace moduleupdater
