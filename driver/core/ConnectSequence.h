#pragma once
// The connect sequence: puts the driver's PROFIBUS master online at the head station after "Connect"
// (TCP connection, login when the configuration asks for it, claiming the DP-V1 class-2 functions,
// selecting the network, setting the bus parameters, entering the token ring), answers "#Connect ok" or
// exactly one failure reply with its "#InterfaceStatusChanged" event, and takes the master offline
// again after a failure. Runs on the command client's handler thread.
//
// While armed it takes from the frame router only the frames it waits for, the head station's refusals
// (command 0) and the connection events (command 4); every other frame goes on to the reply handler.
#include "driver/xwkip/XwkipFrame.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quandrix {

class ClientContext;
class ZD_PB_Client;

class ConnectSequence {
public:
    ConnectSequence(ClientContext& context, ZD_PB_Client& client);

    // Starts over, waiting for the outcome of the TCP connect.
    void Arm();
    // True when the frame belongs to the sequence (it keeps a copy).
    bool Offer(const xwkip::ReceivedFrame& frame);
    // Acts on the frame kept, if any: 1 when one was handled, else 0.
    int Step();
    bool IsActive() const { return active_; }

private:
    void Log(std::string_view line);
    // Sends the failure reply and its event (none when empty), then takes the master offline.
    void End(std::string_view failure, std::string_view event = {});
    // True when the request went out; otherwise the sequence ends or waits for the frame that says why.
    bool Sent(int result);
    void ClaimFunctions();
    void SelectNetwork();
    void SetBusParameters();
    void PutOnline();
    void ConnectionRefusedOrLost(const xwkip::ReceivedFrame& frame);

    ClientContext& context_;
    ZD_PB_Client& client_;
    bool active_ = false;
    bool ending_ = false;           // the failure reply went out; only the way offline remains
    std::uint16_t awaiting_ = 0;    // the answer the sequence waits for
    std::optional<xwkip::ReceivedFrame> mailbox_;
};

} // namespace quandrix
