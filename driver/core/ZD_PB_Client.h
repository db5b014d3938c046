#pragma once
// The driver's PROFIBUS master client: turns the driver's requests (log in, select a network, set bus
// parameters, put the master online or offline, detect bus parameters, read the live list, send FDL
// telegrams, DP-V1 class-2 connections) into XWKIP frames, makes the TCP connection to the head station
// on a thread of its own, and hands every received answer and every connection event to its command
// client as one uniform frame record (NextReceived). It also keeps the traffic log and the status texts
// of the master status form.
//
// Every command client owns one; the pipe client's thread sends all requests and reads all frames (or,
// while it sleeps, the transport's receive thread runs its pass for it: SetFrameRunner), the client's
// own thread connects and watches the connection, and the forms read state, status texts and the
// traffic log.
//
// The login password goes to the head station readable (Base64) over plain TCP, as the head station
// demands; it is never written to the traffic log, a status text or any other line.
#include "driver/common/FifoBuffer.h"
#include "driver/common/FifoHandler.h"
#include "driver/core/HeadStationLink.h"
#include "driver/xwkip/C2InitiateRecord.h"
#include "driver/xwkip/XwkIpClient.h"
#include "platform/win32/Clock.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace quandrix {

class ZD_PB_Client : public HeadStationLink {
public:
    explicit ZD_PB_Client(win32::Clock& clock = win32::Clock::system());
    // Stops the thread and closes a live connection ("Object terminated").
    ~ZD_PB_Client() override;
    ZD_PB_Client(const ZD_PB_Client&) = delete;
    ZD_PB_Client& operator=(const ZD_PB_Client&) = delete;

    // Requests: each writes its traffic-log line and sends one frame. The payload length sent, or a
    // negative value (not connected: -1).
    int SendLogin(std::string_view userName, std::string_view password);
    int SendDataServer(std::string_view command);
    int SendSelectNetwork(std::uint8_t network);
    int SendBusPrmSet(std::span<const std::uint8_t> record);
    int SendFdl(std::span<const std::uint8_t> record);
    int SendAutoBusPrm();
    int SendAutoBusPrmAbort();
    int SendFdlConnect(std::uint8_t timeoutSeconds);
    int SendFdlDisconnect();
    int SendGetLiveList();
    int SendFunctionsClaim();
    // DP-V1 class-2 requests on a channel (only channel 0 exists: -2 for another). A missing record
    // gives -12; an initiate record that fails its checks -1.
    int SendV1C2Initiate(int channel, const xwkip::C2InitiateRecord* record);
    int SendV1C2Abort(int channel, const std::uint8_t* record);
    int SendV1C2ReadReq(int channel, std::span<const std::uint8_t> record);
    int SendV1C2WriteReq(int channel, std::span<const std::uint8_t> record);

    // Queues a TCP connect for the client's thread: 0, -2 queue full, -3 an identical request waits,
    // -4 the host text is longer than 64 characters. The outcome arrives as a frame of command 3.
    int TcpConnect(std::string_view host, std::uint16_t port, std::uint32_t keepAliveTimeMs);
    // Closes the connection as the application's wish (not an error); forgets host and port.
    void TcpDisconnect() override;
    // Closes the connection as lost (an error, with `reason` as the close text): reported like a loss
    // the head station caused, and host and port are kept.
    void CloseAsLost(std::string_view reason);
    int GetTcpState() const override;
    std::string GetHostText() const override;
    int GetPortNr() const override;

    // One received frame or connection event: 1 delivered into `frame`, 0 none waits. Connection events
    // are frames of command 3 (flags 0x4000 connected, 0x400B failed) and command 4 (flags 0x8000,
    // connection lost); the frames the head station sent come first.
    int NextReceived(xwkip::ReceivedFrame& frame);
    // Called whenever NextReceived may have something new: a frame queued, a connection event. It must
    // only signal; it is never called after the next call of this.
    void SetActivityNotifier(const std::function<void()>& notify);
    // Called on the transport's receive thread, outside every lock, right after an answer frame is
    // queued: true when it routed the frame at once on that thread (NextReceived may be called from
    // it), false to leave the frame to the activity notifier. Never called after the next call of this.
    void SetFrameRunner(const std::function<bool()>& run);
    // The next loss of the connection is the driver's own doing and is not reported; a loss already
    // noticed but not yet delivered is dropped as well.
    void ExpectDisconnect();
    // True when the last close came from an error or from the remote side.
    bool GetCloseFlag() const;
    std::string GetCloseText() const;

    // Status texts of the master status form; an equal text already waiting is not queued twice.
    int PushStatusText(std::string_view text);
    // 1 with a text taken, 0 none waits.
    int PopStatusText(std::string& text);

    // One traffic-log line: "<n>: <date time,ms>: <kind text><message>".
    void Log(int kind, std::string_view message);
    // The oldest traffic-log line; the FifoHandler's result (-1 none).
    int GetTrafficLine(std::string& line);

    xwkip::XwkIpClient& Transport() { return transport_; }

private:
    enum class EventKind : std::uint8_t { ConnectFinished = 2, ConnectionLost = 3 };
    struct Event {
        EventKind kind;
        std::uint16_t flags;
    };

    int Request(std::uint16_t command, std::span<const std::uint8_t> payload, std::string_view logLine);
    void Run();
    // Carries out one queued connect request; true when a connection stands after it.
    bool ServeConnectRequest();
    void LogAnswer(const xwkip::ReceivedFrame& frame);
    // The transport queued a frame or closed a connection (called under the transport's lock; this
    // client's lock is never held while it calls the transport).
    void TransportActivity();

    win32::Clock& clock_;
    FifoBuffer commands_;
    FifoBuffer status_;
    FifoHandler traffic_;
    xwkip::XwkIpClient transport_;

    mutable std::mutex mutex_; // host, port, events, flags, stop
    std::condition_variable wake_;
    std::string host_;
    std::uint16_t port_ = 0;
    std::deque<Event> events_;
    std::function<void()> activity_;
    bool disconnectExpected_ = false;
    bool transportChanged_ = false;
    bool stop_ = false;
    std::atomic<unsigned> lineCounter_ {1};
    std::thread thread_;
};

} // namespace quandrix
