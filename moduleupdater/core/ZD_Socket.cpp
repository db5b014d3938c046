#include "moduleupdater/core/ZD_Socket.h"

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpSocket.h"

#include <algorithm>
#include <array>

namespace moduleupdater {

namespace {
constexpr std::size_t kReceiveChunk = 100;
constexpr std::chrono::milliseconds kSendLimit {5000};
// Back-stops of the receive thread's waits; the waker and the condition end them early.
constexpr std::chrono::milliseconds kIdleWait {1000};
constexpr std::chrono::milliseconds kReceiveWait {1000};
} // namespace

ZD_Socket::ZD_Socket(std::size_t capacity)
    : discovery::BaseThread(true)
    , ring_(std::max<std::size_t>(capacity, 2))
{
    Resume();
}

ZD_Socket::~ZD_Socket()
{
    {
        // Under the lock, so the receive thread cannot miss the request between its check and its wait.
        std::lock_guard lock(mutex_);
        Terminated = true;
    }
    Disconnect();
    changed_.notify_all();
    waker_.wake();
    StopAndWait();
    Join();
}

std::size_t ZD_Socket::UsedLocked() const
{
    return (writeIndex_ + ring_.size() - readIndex_) % ring_.size();
}

std::size_t ZD_Socket::FreeLocked() const
{
    // One place stays empty so that equal indices always mean an empty ring.
    return ring_.size() - 1 - UsedLocked();
}

bool ZD_Socket::IsConnected() const
{
    std::lock_guard lock(mutex_);
    return socket_ != nullptr;
}

std::size_t ZD_Socket::Pending() const
{
    std::lock_guard lock(mutex_);
    return UsedLocked();
}

int ZD_Socket::Connect(const std::string& host, std::uint16_t port, int timeoutSeconds)
{
    if (IsConnected())
        return kAlreadyConnected;
    const net::ResolveResult resolved = net::resolveTcp(host, port);
    if (resolved.addresses.empty())
        return kHostNotResolved;
    const net::SocketAddress& address = resolved.addresses.front();
    int error = 0;
    auto socket = std::make_shared<net::TcpSocket>(net::TcpSocket::open(address.family(), &error));
    if (!socket->valid())
        return kNoSocket;
    const net::Timeout limit = timeoutSeconds > 0 ? net::Timeout(std::chrono::seconds(timeoutSeconds)) : net::Timeout(kDefaultConnectLimit);
    if (socket->connect(address, limit) != 0)
        return kConnectFailed;
    // Requests are small frames sent one after the other while earlier answers are still unread:
    // without this every frame would wait for the peer's delayed acknowledgement.
    socket->setNoDelay(true);
    {
        std::lock_guard lock(mutex_);
        if (socket_ != nullptr)
            return kAlreadyConnected;
        socket_ = socket;
        // Bytes of an earlier connection must not be taken for replies on this one.
        readIndex_ = writeIndex_ = 0;
        dataEvent_ = false;
    }
    changed_.notify_all();
    return kConnected;
}

int ZD_Socket::Close(const std::shared_ptr<net::TcpSocket>& expected)
{
    std::shared_ptr<net::TcpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        if (socket_ == nullptr || (expected != nullptr && socket_ != expected))
            return -1;
        socket = std::move(socket_);
        socket_ = nullptr;
    }
    const int shutdownError = socket->shutdownSend();
    // The receive thread may sit in a read of this socket: wake it so it lets go of it. The
    // descriptor closes when the last holder drops it, never under another thread's poll.
    waker_.wake();
    changed_.notify_all();
    return shutdownError == 0 ? 0 : -2;
}

int ZD_Socket::Disconnect()
{
    return Close(nullptr);
}

int ZD_Socket::Send(const std::uint8_t* bytes, std::size_t length)
{
    std::shared_ptr<net::TcpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        socket = socket_;
    }
    if (socket == nullptr)
        return -1;
    const net::IoResult result = socket->writeAll(bytes, length, kSendLimit);
    if (result.status != net::IoResult::Status::Ok || result.count != length) {
        Close(socket);
        return -2;
    }
    return static_cast<int>(length);
}

std::size_t ZD_Socket::Read(std::uint8_t* destination, std::size_t count, std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return dataEvent_ || UsedLocked() > 0 || Terminated.load(); });
    dataEvent_ = false;
    std::size_t taken = 0;
    while (taken < count && readIndex_ != writeIndex_) {
        if (destination != nullptr)
            destination[taken] = ring_[readIndex_];
        readIndex_ = (readIndex_ + 1) % ring_.size();
        ++taken;
    }
    lock.unlock();
    if (taken > 0)
        changed_.notify_all(); // room for a receive thread held back by a full ring
    return taken;
}

void ZD_Socket::Execute()
{
    std::array<std::uint8_t, kReceiveChunk> chunk {};
    while (!Terminated) {
        std::shared_ptr<net::TcpSocket> socket;
        std::size_t room = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kIdleWait, [&] { return Terminated.load() || (socket_ != nullptr && FreeLocked() > 0); });
            if (Terminated)
                break;
            socket = socket_;
            room = std::min(chunk.size(), FreeLocked());
        }
        if (socket == nullptr || room == 0)
            continue;
        const net::IoResult result = socket->readSome(chunk.data(), room, kReceiveWait, &waker_);
        if (result.status == net::IoResult::Status::WokenUp) {
            waker_.clear();
            continue;
        }
        if (result.status == net::IoResult::Status::TimedOut)
            continue;
        if (result.status != net::IoResult::Status::Ok || result.count == 0) {
            Close(socket);
        } else {
            if (beforeStore_)
                beforeStore_();
            std::lock_guard lock(mutex_);
            // The connection may have been closed and a new one opened while this read ran: bytes of
            // the old connection must never land among the replies of the new one.
            if (socket_ != socket)
                continue;
            for (std::size_t i = 0; i < result.count; ++i) {
                ring_[writeIndex_] = chunk[i];
                writeIndex_ = (writeIndex_ + 1) % ring_.size();
            }
        }
        {
            std::lock_guard lock(mutex_);
            dataEvent_ = true;
        }
        changed_.notify_all();
    }
    Finished = true;
}

} // namespace moduleupdater
