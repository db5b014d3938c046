/*
 * Runs one TCP connection at a time and moves frames between the callers and the socket. Connect
 * publishes a socket under mutex_, which releases the receive thread; that thread cuts the stream
 * into frames and queues them, and ReadFrame takes the answers out again. Each successful connect
 * and each close of a live connection changes generation_, so work begun on one connection can
 * neither close nor feed the next. Connecting, reading and writing happen outside mutex_, so a
 * slow peer does not hold up the other calls. Readers and the receive thread both wait on
 * changed_.
 */
#include "driver/xwkip/XwkIpClient.h"

#include "driver/xwkip/FrameAssembler.h"
#include "platform/net/SocketAddress.h"
#include "platform/win32/ByteReader.h"

#include <array>
#include <cerrno>
#include <vector>

namespace xwkip {

XwkIpClient::XwkIpClient(std::size_t responseRingSize, std::size_t secondaryRingSize)
    : responseRing_(responseRingSize)
    , secondaryRing_(secondaryRingSize)
{
    thread_ = std::thread([this] { receiveLoop(); });
}

XwkIpClient::~XwkIpClient()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (stateLocked() != 0)
            closeLocked(text::kObjectTerminated, false, 0);
    }
    // Between them these end a connect in progress, a read and the waits on changed_; without the
    // last two the join could block for good.
    cancelWaker_.wake();
    receiveWaker_.wake();
    changed_.notify_all();
    thread_.join();
}

int XwkIpClient::Connect(const std::string& host, std::uint16_t port, std::uint32_t keepAliveTimeMs,
    std::uint32_t keepAliveIntervalMs, int receiveBufferSize, int sendBufferSize)
{
    std::lock_guard connecting(connectMutex_);
    std::chrono::milliseconds timeout;
    {
        // connectMutex_ stays held for the whole attempt but mutex_ only for moments, so GetState
        // and Close do not wait for the name lookup or the connect time-out.
        std::lock_guard lock(mutex_);
        if (stateLocked() != 0)
            return 1;
        timeout = connectTimeout_;
    }
    auto fail = [this](std::string_view reason, int result) {
        std::lock_guard lock(mutex_);
        errorText_ = reason;
        errorFlag_ = true;
        return result;
    };

    const net::ResolveResult resolved = net::resolveTcp(host, port);
    if (host.empty() || resolved.addresses.empty())
        return fail(text::kHostNotFound, -2);
    // Only the first address is tried, as the head-station tools always did.
    const net::SocketAddress& address = resolved.addresses.front();
    int error = 0;
    auto socket = std::make_shared<net::TcpSocket>(net::TcpSocket::open(address.family(), &error));
    if (!socket->valid())
        return fail(text::kNoSocket, -3);
    if (socket->connect(address, timeout, &cancelWaker_) != 0)
        return fail(text::kConnectFailed, -4);

    int failedOptions = 0;
    failedOptions += socket->setReceiveBufferSize(receiveBufferSize) ? 0 : 1;
    failedOptions += socket->setSendBufferSize(sendBufferSize) ? 0 : 1;
    failedOptions += socket->setKeepAlive(true) ? 0 : 1;
    failedOptions += socket->setKeepAliveTimes(std::chrono::milliseconds(keepAliveTimeMs),
                         std::chrono::milliseconds(keepAliveIntervalMs))
        ? 0
        : 1;
    socket->setNoDelay(true);

    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return fail(text::kConnectFailed, -4);
        // Answers queued before a close stay readable until this point; they are discarded here so
        // that none is taken for an answer on the new connection.
        responseRing_.reset();
        secondaryRing_.reset();
        errorText_.clear();
        errorFlag_ = false;
        socket_ = std::move(socket);
        ++generation_;
        connected_ = true;
    }
    changed_.notify_all();
    return failedOptions;
}

int XwkIpClient::Close(std::string_view reason, bool errorFlag, unsigned code)
{
    int result;
    {
        std::lock_guard lock(mutex_);
        result = closeLocked(reason, errorFlag, code);
    }
    changed_.notify_all();
    return result;
}

int XwkIpClient::closeLocked(std::string_view reason, bool errorFlag, unsigned code)
{
    if (!socket_) {
        connected_ = false;
        return -1;
    }
    const int result = socket_->shutdownSend() == 0 ? 0 : -2;
    errorText_ = reason;
    if (code != 0)
        errorText_ += " (code: " + std::to_string(code) + ")";
    errorFlag_ = errorFlag;
    // The receive thread and a sender may still hold the socket; the descriptor closes with the
    // last of them, so no other thread ever works on a reused descriptor number.
    socket_->shutdownBoth();
    socket_.reset();
    // From here on closeIfCurrent and queueFrame calls that hold the old number do nothing, so the
    // first close keeps its reason.
    ++generation_;
    connected_ = false;
    receiveWaker_.wake();
    // Runs with mutex_ held, and mutex_ is not recursive, so a notifier that called back into the
    // client would block itself.
    if (activity_)
        activity_();
    return result;
}

void XwkIpClient::closeIfCurrent(std::uint64_t generation, std::string_view reason, bool errorFlag, unsigned code)
{
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || !socket_)
            return;
        closeLocked(reason, errorFlag, code);
    }
    changed_.notify_all();
}

int XwkIpClient::stateLocked() const
{
    // Both are set and cleared together under mutex_, so callers see 0 or 3.
    return (socket_ ? 1 : 0) | (connected_ ? 2 : 0);
}

int XwkIpClient::GetState() const
{
    std::lock_guard lock(mutex_);
    return stateLocked();
}

int XwkIpClient::Send(std::span<const std::uint8_t> bytes)
{
    std::shared_ptr<net::TcpSocket> socket;
    std::uint64_t generation;
    std::chrono::milliseconds timeout;
    {
        std::lock_guard lock(mutex_);
        if (stateLocked() != 3)
            return -1;
        socket = socket_;
        generation = generation_;
        timeout = sendTimeout_;
    }
    net::IoResult result;
    {
        // A lock of its own keeps frames whole without blocking the users of mutex_ for up to the
        // send time-out.
        std::lock_guard sending(sendMutex_);
        result = socket->writeAll(bytes.data(), bytes.size(), timeout);
    }
    if (result.status == net::IoResult::Status::Ok)
        return static_cast<int>(bytes.size());
    if (result.status == net::IoResult::Status::TimedOut) {
        // Part of a frame on the wire would make the head station cut every later frame wrongly.
        if (result.count > 0)
            closeIfCurrent(generation, text::kConnectionClosed, true, ETIMEDOUT);
        // Reached with the connection still up when no byte was written, since the stream is then
        // still at a frame boundary.
        return -3;
    }
    closeIfCurrent(generation, text::kConnectionClosed, true, static_cast<unsigned>(result.error));
    return -2;
}

int XwkIpClient::SendFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> frame;
    const int sent = EncodeFrame(command, flags, payload, frame);
    if (sent < 0)
        return sent;
    // Success reports the payload bytes as sent, not the frame size: 100 unpacked bytes go out as
    // a frame of 108 and return 100.
    const int result = Send(frame);
    return result < 0 ? result : sent;
}

int XwkIpClient::ReadFrame(ReceivedFrame& record)
{
    int result;
    {
        std::lock_guard lock(mutex_);
        std::array<std::uint8_t, kMaxFrameLength> frame;
        // Only looks: the length field must be known before the right number of bytes can be
        // taken.
        if (responseRing_.peek(std::span(frame).first(kFrameOverhead)) < kFrameOverhead)
            return 0;
        // The receive thread queues only whole frames of 8..5128 bytes, so the length field holds.
        const std::size_t length = win32::readU16le(frame, 0).value_or(0);
        const std::size_t taken = responseRing_.take(std::span(frame).first(length));
        switch (DecodeFrame(std::span<const std::uint8_t>(frame).first(taken), record)) {
        case FrameStatus::Ok: result = 1; break;
        case FrameStatus::BadPacking: result = -2; break;
        default: result = -1; break;
        }
    }
    changed_.notify_all();
    return result;
}

bool XwkIpClient::WaitForFrame(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return responseRing_.used() >= kFrameOverhead || !connected_ || stop_; });
    // Checked again because the wait also ends on time-out, stop or a lost connection; answers
    // queued before a close still give true.
    return responseRing_.used() >= kFrameOverhead;
}

void XwkIpClient::ResetRings()
{
    {
        std::lock_guard lock(mutex_);
        responseRing_.reset();
        secondaryRing_.reset();
    }
    // Emptying the response ring makes room, so a receive thread waiting in queueFrame can go on.
    changed_.notify_all();
}

void XwkIpClient::SetActivityNotifier(std::function<void()> notify)
{
    std::lock_guard lock(mutex_);
    activity_ = std::move(notify);
}

void XwkIpClient::SetFrameConsumer(std::function<bool()> consume)
{
    // Waits for a running consumer to finish. The order consumerMutex_ before mutex_ matters,
    // since queueFrame runs the consumer with consumerMutex_ held and the consumer may then take
    // mutex_ through ReadFrame.
    std::lock_guard consuming(consumerMutex_);
    std::lock_guard lock(mutex_);
    // Must be read before the move, after which the state of consume is unspecified.
    consumerSet_ = static_cast<bool>(consume);
    consumer_ = std::move(consume);
}

std::string XwkIpClient::GetErrorText() const
{
    std::lock_guard lock(mutex_);
    return errorText_;
}

bool XwkIpClient::GetErrorFlag() const
{
    std::lock_guard lock(mutex_);
    return errorFlag_;
}

std::uint32_t XwkIpClient::GetDroppedSecondaryFrames() const
{
    // Counts over the client's whole life; neither Connect nor ResetRings sets it back.
    std::lock_guard lock(mutex_);
    return droppedSecondary_;
}

void XwkIpClient::SetConnectTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    connectTimeout_ = timeout;
}

void XwkIpClient::SetSendTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    sendTimeout_ = timeout;
}

void XwkIpClient::receiveLoop()
{
    for (;;) {
        std::shared_ptr<net::TcpSocket> socket;
        std::uint64_t generation;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || (socket_ && connected_); });
            if (stop_)
                return;
            // The shared copy keeps the socket object alive after a close elsewhere, and the
            // number tells later whether it is still the current one.
            socket = socket_;
            generation = generation_;
        }
        receiveConnection(socket, generation);
    }
}

void XwkIpClient::receiveConnection(const std::shared_ptr<net::TcpSocket>& socket, std::uint64_t generation)
{
    // A fresh assembler per connection: bytes of a frame cut short never leak into the next one.
    FrameAssembler assembler;
    for (;;) {
        const std::span<std::uint8_t> space = assembler.space();
        const net::IoResult read = socket->readSome(space.data(), space.size(), net::kNoTimeout, &receiveWaker_);
        switch (read.status) {
        case net::IoResult::Status::Ok:
            break;
        case net::IoResult::Status::WokenUp: {
            // Cleared before the check: a close arriving afterwards wakes the thread again,
            // whereas clearing last could wipe out that wake. After a wake left over from an
            // earlier connection the numbers still match, and reading simply goes on.
            receiveWaker_.clear();
            std::lock_guard lock(mutex_);
            if (stop_ || generation != generation_)
                return;
            continue;
        }
        case net::IoResult::Status::Closed:
            closeIfCurrent(generation, text::kRemoteClosed, true, 0);
            return;
        default:
            closeIfCurrent(generation, text::kConnectionClosed, true, static_cast<unsigned>(read.error));
            return;
        }
        switch (assembler.commit(read.count)) {
        case FrameAssembler::Result::NeedMore:
            break;
        case FrameAssembler::Result::Frame:
            if (!queueFrame(assembler.frame(), generation))
                return;
            break;
        case FrameAssembler::Result::LengthTooLarge:
            closeIfCurrent(generation, text::kLengthTooLarge, true, 0);
            return;
        case FrameAssembler::Result::LengthTooSmall:
            closeIfCurrent(generation, text::kLengthTooSmall, true, 0);
            return;
        }
    }
}

bool XwkIpClient::queueFrame(std::span<const std::uint8_t> frame, std::uint64_t generation)
{
    bool toConsumer = false;
    {
        std::unique_lock lock(mutex_);
        if (generation != generation_)
            return false;
        const std::uint16_t flags = win32::readU16le(frame, 4).value_or(0);
        // Secondary frames are dropped when their ring is full, so an unread secondary stream does
        // not hold up answers. They go neither to the consumer nor to the activity notifier.
        if ((flags & kFlagSecondary) != 0) {
            if (!secondaryRing_.append(frame))
                ++droppedSecondary_;
        } else {
            if (frame.size() > responseRing_.size()) {
                // Could never be stored; waiting for room would stall the stream for good.
                lock.unlock();
                // closeIfCurrent takes mutex_ itself, hence the unlock first.
                closeIfCurrent(generation, text::kLengthTooLarge, true, 0);
                return false;
            }
            // An answer is never dropped: wait until the reader makes room.
            changed_.wait(lock, [&] { return stop_ || generation != generation_ || responseRing_.room() >= frame.size(); });
            // The wait also ends on stop or close, and the old frame must not enter a ring that
            // was reset for a new connection.
            if (stop_ || generation != generation_)
                return false;
            responseRing_.append(frame);
            // Copied here because consumer_ itself is guarded by consumerMutex_. With a consumer
            // set, the notifier is held back until the consumer has answered.
            toConsumer = consumerSet_;
            if (activity_ && !toConsumer)
                activity_();
        }
    }
    changed_.notify_all();
    if (toConsumer) {
        bool taken = false;
        {
            std::lock_guard consuming(consumerMutex_);
            // The consumer may have been removed since the flag was read; taken then stays false
            // and the notifier is called instead.
            if (consumer_)
                taken = consumer_();
        }
        if (!taken) {
            std::lock_guard lock(mutex_);
            if (activity_)
                activity_();
        }
    }
    return true;
}

} // namespace xwkip
