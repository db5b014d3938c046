#pragma once
// The reply and indication handler of one command client: turns the head station's answers and
// indications that no running procedure took into the replies and events of the QVM command language,
// keeps the client's connection references (CrefKeeper), feeds the driver's own DP-V1 connection and
// answers the serial-number check. Every field of an answer is read through the bounds-checked
// readers; an answer too short for its fields is refused like a negative one.
#include "driver/core/HeadStationState.h"
#include "driver/xwkip/XwkipFrame.h"

namespace quandrix {

class ClientContext;
class CrefKeeper;
class FifoHandler;
class ZD_PB_Client;

class IdleHandler {
public:
    IdleHandler(ClientContext& context, ZD_PB_Client& client, CrefKeeper& crefs, OwnC2Connection& own,
                SerialNumberCheck& serialCheck, FifoHandler& diagnostics);

    void SetScanHooks(ScanHooks hooks) { hooks_ = std::move(hooks); }

    // 1 when the frame was handled, -1 when it was not (it is logged in the diagnostics).
    int Handle(const xwkip::ReceivedFrame& frame);

private:
    int Unhandled(const xwkip::ReceivedFrame& frame);
    void DataServer(const xwkip::ReceivedFrame& frame);
    void ConnectionGone(const xwkip::ReceivedFrame& frame);
    // A serial-number check still waiting when the connection ends can no longer be answered.
    void AbandonSerialCheck();
    void FdlDisconnect(const xwkip::ReceivedFrame& frame);
    void LiveList(const xwkip::ReceivedFrame& frame);
    int Initiate(const xwkip::ReceivedFrame& frame);
    int Abort(const xwkip::ReceivedFrame& frame);
    int Read(const xwkip::ReceivedFrame& frame);
    int Write(const xwkip::ReceivedFrame& frame);
    int InitiateCref(const xwkip::ReceivedFrame& frame);
    bool IsOwnCref(int cref) const { return own_.cref >= 0 && own_.cref == cref; }

    ClientContext& context_;
    ZD_PB_Client& client_;
    CrefKeeper& crefs_;
    OwnC2Connection& own_;
    SerialNumberCheck& serialCheck_;
    FifoHandler& diagnostics_;
    ScanHooks hooks_;
};

} // namespace quandrix
