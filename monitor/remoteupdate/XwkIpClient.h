#pragma once
// The monitor's XWKIP client, used by the remote firmware update. It stands on the protocol's shared
// TCP client (driver/xwkip: frame code, run-length packing, stream cutter, rings, receive thread) and
// gives it the monitor's interface: its connect results, Disconnect, GetStatus, ReadResponse, and the
// login payload. Where the two clients differ, the difference is here; see README.md.
#include "driver/xwkip/XwkipFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace xwkip {
class XwkIpClient;
}

namespace monitor {

using ReceivedFrame = xwkip::ReceivedFrame;

class XwkIpClient {
public:
    // Ring sizes in bytes (0 is taken as 1); unsolicited frames (flag 0x0100) go to the indication
    // ring and are dropped, counted, when it is full. The receive thread starts here.
    XwkIpClient(std::size_t responseRingSize, std::size_t indicationRingSize);
    // Closes a live connection with "Object terminated" (not an error) and joins the receive thread.
    ~XwkIpClient();
    XwkIpClient(const XwkIpClient&) = delete;
    XwkIpClient& operator=(const XwkIpClient&) = delete;

    // 1 already connected (nothing done); -2 no host text; -4 host not found; -5 no socket; -6 the
    // connection was refused, failed or did not come up within the connect time-out; otherwise 0..4,
    // the number of socket options (buffers, keep-alive, keep-alive times) that could not be set.
    // (-3, the start-up of the sockets layer, cannot fail here.)
    int Connect(const char* host, std::uint16_t port, std::uint32_t keepAliveTimeMs, std::uint32_t keepAliveIntervalMs,
                int receiveBufferSize, int sendBufferSize);
    // 0 closed; -1 there was no socket; -2 the shutdown failed (closed all the same). The reason, with
    // " (code: N)" for a code other than 0, becomes the status text.
    int Disconnect(const char* reason, bool isError, std::uint32_t code);
    // Bit 0: a socket exists; bit 1: connected. 3 means usable.
    int GetStatus() const;

    // The payload length as sent (after packing); -2 payload over 5120 bytes; -1 not connected, -2
    // the send failed, -3 the frame did not go out whole (the connection is closed on -2 and -3).
    int SendFrame(std::uint16_t command, std::uint16_t flags, const std::uint8_t* payload, std::uint16_t length);
    // 1 a checked, unpacked response is in frame; 0 none waiting; -1 checksum mismatch, -2 the packed
    // payload could not be unpacked (both consume the frame).
    int ReadResponse(ReceivedFrame* frame);
    // Waits at most timeout (real time) until a response waits or the connection is gone; true when
    // one waits.
    bool WaitForResponse(std::chrono::milliseconds timeout);

    // The reason of the last disconnection or failed connect; empty after a successful connect.
    std::string StatusText() const;
    bool StatusIsError() const;
    std::uint32_t DroppedIndications() const;

    // Bounds the TCP connect (10 s unless set).
    void SetConnectTimeout(std::chrono::milliseconds timeout);

    // "user:" followed by Base64(password) and a terminating zero into a cleared buffer of size bytes.
    // 0 built; -1 no buffer; -2 the user name, -3 the colon, -4 the encoded password did not fit.
    static int BuildLoginPayload(const char* user, const char* password, char* buffer, std::size_t size);

private:
    std::unique_ptr<xwkip::XwkIpClient> client_;
};

} // namespace monitor
