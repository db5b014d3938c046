#pragma once
// What the rest of the driver sees of a command client's head-station client: its TCP state, host and
// port (the main form's status, the web page of "Show"), the shut-down's disconnect, and the status
// texts and traffic log that the forms show.
//
// Every command client owns its own head-station client. The process-wide "current" one, which the
// forms show, is the one of the newest command client; it is held by shared ownership, so a client that
// leaves never frees the link under a reader, and it is cleared only by the client that set it.
#include <memory>
#include <string>

namespace quandrix {

class HeadStationLink {
public:
    // Bits of the TCP state: connecting 1, up 2; both set (3) once the connection stands.
    static constexpr int TcpConnecting = 1;
    static constexpr int TcpConnected = 3;

    virtual ~HeadStationLink() = default;
    virtual int GetTcpState() const = 0;
    virtual std::string GetHostText() const = 0;
    virtual int GetPortNr() const = 0;
    // Closes the TCP connection to the head station (shut-down from the main form).
    virtual void TcpDisconnect() = 0;
    // Takes the oldest waiting status text of the master status form: 1 with a text taken, 0 none waits.
    virtual int PopStatusText(std::string& /*text*/) { return 0; }
    // Takes the oldest waiting line of the traffic log (the debug forms): its length, -1 none waits.
    virtual int GetTrafficLine(std::string& /*line*/) { return -1; }
};

// Makes `link` the current head-station client.
void SetCurrentHeadStation(std::shared_ptr<HeadStationLink> link);
// Clears the current head-station client when it is still `link`.
void ReleaseCurrentHeadStation(const HeadStationLink* link);
// The current head-station client; none while no command client has one.
std::shared_ptr<HeadStationLink> CurrentHeadStation();

} // namespace quandrix
