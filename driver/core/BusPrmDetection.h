#pragma once
// The bus-parameter detection of "AutoDetectBusPrms": a TCP connection of its own, login when the
// configuration asks for it, network selection, a settling time, then the head station's detection.
// The detected values go to the client as "@PrmAdded" events, each limited by the bounds of the
// client's parameter tree and, for four of them, replaced by the defaults of the detected baud rate;
// the tree itself is left alone. Every ending closes the connection and sends exactly one reply.
// Runs on the command client's handler thread; the settling time blocks that thread.
//
// While armed it takes only the frames it waits for, the abort answer, the head station's refusals
// (command 0) and the connection events (command 4); every other frame goes on to the reply handler.
#include "driver/xwkip/BusParameterRecord.h"
#include "driver/xwkip/XwkipFrame.h"
#include "platform/win32/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandrix {

class ClientContext;
class ZD_PB_Client;

class BusPrmDetection {
public:
    BusPrmDetection(ClientContext& context, ZD_PB_Client& client, win32::Clock& clock);

    void Arm();
    bool Offer(const xwkip::ReceivedFrame& frame);
    // 1 when a frame was handled, else 0.
    int Step();
    bool IsActive() const { return active_; }

private:
    void End(std::string_view finalReply, std::string_view event = {});
    // True when the request went out; otherwise the detection ends or waits for the frame that says why.
    bool Sent(int result);
    void SelectNetwork();
    void Report(const xwkip::BusParameterRecord& detected);
    // The value limited by BusPrm.<name>.Min and .Max where the tree has them.
    std::uint64_t Limit(std::string_view name, std::uint64_t value) const;
    // The text of DefBusPrm.<rate>.<name>, or the detected value.
    std::string DefaultOr(std::uint32_t rate, std::string_view name, std::uint64_t detected) const;

    ClientContext& context_;
    ZD_PB_Client& client_;
    win32::Clock& clock_;
    bool active_ = false;
    std::uint16_t awaiting_ = 0;
    std::optional<xwkip::ReceivedFrame> mailbox_;
};

} // namespace quandrix
