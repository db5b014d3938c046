#pragma once
// The TCP client of the XWKIP protocol: connects to a head station with keep-alive, cuts the received
// byte stream into frames on a receive thread of its own, queues answers in a response ring and
// secondary-stream frames (flag 0x0100) in a second ring, and sends frames whole. Every operation may
// be called from any thread.
#include "driver/xwkip/ByteRing.h"
#include "driver/xwkip/XwkipFrame.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace xwkip {

class XwkIpClient {
public:
    // Ring sizes in bytes; 0 is taken as 1. The receive thread runs from here to the destructor and
    // idles while there is no connection.
    XwkIpClient(std::size_t responseRingSize, std::size_t secondaryRingSize);
    // Closes a live connection with "Object terminated" (not an error) and joins the receive thread.
    ~XwkIpClient();
    XwkIpClient(const XwkIpClient&) = delete;
    XwkIpClient& operator=(const XwkIpClient&) = delete;

    // 1 when a connection already exists (nothing done); -2 host not found, -3 no socket, -4 connect
    // failed or timed out (-1, the start-up failure of the sockets layer, cannot happen here);
    // otherwise the number 0..4 of socket options (receive and send buffer, keep-alive, keep-alive
    // times) that could not be set. The status text says why a connect failed.
    int Connect(const std::string& host, std::uint16_t port, std::uint32_t keepAliveTimeMs,
        std::uint32_t keepAliveIntervalMs, int receiveBufferSize, int sendBufferSize);
    // 0 after a clean close, -2 when shutting down the send direction failed (closed all the same),
    // -1 when there was no connection. The reason (with " (code: N)" for a code other than 0) and the
    // error flag describe this close until the next successful Connect.
    int Close(std::string_view reason, bool errorFlag, unsigned code);

    // Sends bytes as they are: their length, -1 not connected, -2 the send failed (the connection is
    // closed), -3 not all bytes went out in time (the stream is cut, so the connection is closed too).
    int Send(std::span<const std::uint8_t> bytes);
    // Builds and sends one frame (packed when worth it): the payload length as sent, -2 for a payload
    // over 5120 bytes, or the negative result of Send.
    int SendFrame(std::uint16_t command, std::uint16_t flags, std::span<const std::uint8_t> payload);

    // Bit 0: a socket exists; bit 1: connected. 3 = connection up, 0 = none.
    int GetState() const;

    // 1 a checked, unpacked answer is in record; 0 no complete frame waits; -1 checksum mismatch and
    // -2 unpacking failed (either way the frame is consumed and lost).
    int ReadFrame(ReceivedFrame& record);
    // Waits until an answer frame waits in the response ring (true), or the time-out passes or the
    // connection is gone with nothing queued (false).
    bool WaitForFrame(std::chrono::milliseconds timeout);
    void ResetRings();
    // Called, under the client's lock and so never after the next call of this, whenever an answer
    // frame is queued or a connection closes: it must only signal (a reader sleeping until then).
    // An empty function calls nothing.
    void SetActivityNotifier(std::function<void()> notify);
    // Called on the receive thread, outside the client's lock, right after an answer frame is queued:
    // true when it took the queued answers in hand at once (the reader ran on this thread), false to
    // leave them to the activity notifier, which is then called. Never called after the next call of
    // this; it must not call this itself. An empty function leaves every answer to the notifier.
    void SetFrameConsumer(std::function<bool()> consume);

    std::string GetErrorText() const;
    bool GetErrorFlag() const;
    // Secondary-stream frames dropped because their ring was full.
    std::uint32_t GetDroppedSecondaryFrames() const;

    // Bounds the TCP connect (default 10 s) and each Send (default 10 s).
    void SetConnectTimeout(std::chrono::milliseconds timeout);
    void SetSendTimeout(std::chrono::milliseconds timeout);

private:
    void receiveLoop();
    void receiveConnection(const std::shared_ptr<net::TcpSocket>& socket, std::uint64_t generation);
    // Queues a whole frame and tells the reader; false when the connection ended while waiting for room.
    bool queueFrame(std::span<const std::uint8_t> frame, std::uint64_t generation);
    void closeIfCurrent(std::uint64_t generation, std::string_view reason, bool errorFlag, unsigned code);
    int closeLocked(std::string_view reason, bool errorFlag, unsigned code);
    int stateLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_; // connection, ring contents, stop
    std::shared_ptr<net::TcpSocket> socket_;
    std::uint64_t generation_ = 0;    // counts connections, so a late close of an old one is ignored
    bool connected_ = false;
    bool stop_ = false;
    std::string errorText_;
    bool errorFlag_ = false;
    ByteRing responseRing_;
    ByteRing secondaryRing_;
    std::uint32_t droppedSecondary_ = 0;
    std::function<void()> activity_;
    bool consumerSet_ = false;        // under mutex_: answers go to the consumer first

    std::mutex consumerMutex_;        // held while the consumer runs, so it is never called after a change
    std::function<bool()> consumer_;
    std::chrono::milliseconds connectTimeout_ {10000};
    std::chrono::milliseconds sendTimeout_ {10000};

    std::mutex connectMutex_;   // one Connect at a time
    std::mutex sendMutex_;      // frames from several threads go out whole
    net::Waker receiveWaker_;   // cuts the receive thread's wait when the connection is closed
    net::Waker cancelWaker_;    // cuts a connect in progress when the client is destroyed
    std::thread thread_;
};

} // namespace xwkip
