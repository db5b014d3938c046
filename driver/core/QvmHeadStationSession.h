#pragma once
// A command client's head-station side: its own PROFIBUS master client (ZD_PB_Client), its connection
// references, the reply and indication handler, the connect sequence, the bus-parameter detection, the
// slave scan and the station-address change (with their FDL mailbox, DP-V1 data cache and manufacturer
// list).
// The dispatcher hands it every well-formed head-station command once the client has named its role;
// the handler thread's idle hooks route the received frames (OnIdle1) and step the procedures (OnIdle2).
// Everything runs on that one thread, except the master client's own thread and the forms' reads.
#include "driver/core/BusPrmDetection.h"
#include "driver/core/ConnectSequence.h"
#include "driver/core/CrefKeeper.h"
#include "driver/core/DiagnosticLog.h"
#include "driver/core/Dpv1DataCache.h"
#include "driver/core/FdlMailbox.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationState.h"
#include "driver/core/IdleHandler.h"
#include "driver/core/ManufacturerList.h"
#include "driver/core/SetSlaveAddressSequence.h"
#include "driver/core/SlaveScan.h"
#include "driver/core/ZD_PB_Client.h"
#include "platform/win32/Clock.h"

#include <memory>

namespace quandrix {

class QvmHeadStationSession : public HeadStationSession {
public:
    // The clock times the detection's settling wait.
    explicit QvmHeadStationSession(ClientContext& context, win32::Clock& clock = win32::Clock::system());
    ~QvmHeadStationSession() override;

    void OnCommand(const QvmCommandSpec& command, const QVMParser& parser, std::string_view text) override;
    void OnIdle1() override;
    void OnIdle2() override;
    std::uint32_t IdleWaitMs() override;
    void SetActivityNotifier(const std::function<void()>& notify) override;
    void SetPassRunner(const std::function<bool()>& run) override;
    void LogPipeTraffic(int kind, std::string_view text) override;
    unsigned C2ReadLength(unsigned cref, unsigned requested) const override;
    std::shared_ptr<HeadStationLink> Link() override { return client_; }

private:
    void SetSerialNr(const QVMParser& parser);
    void StartProcedure(QvmCommandId id);
    void Disconnect();
    void C2Initiate(const QVMParser& parser);
    void C2ReadReq(const QVMParser& parser);
    void C2WriteReq(const QVMParser& parser);
    void C2Abort(const QVMParser& parser);
    void ScanSlave(const QVMParser& parser);
    void SetSlaveAddress(const QVMParser& parser);
    void GetLiveList();

    ClientContext& context_;
    std::shared_ptr<ZD_PB_Client> client_;
    CrefKeeper crefs_;
    OwnC2Connection own_;
    SerialNumberCheck serialCheck_;
    IdleHandler idle_;
    ConnectSequence connect_;
    BusPrmDetection detection_;
    // The scan and the address change share the FDL mailbox, which serves one telegram at a time.
    FdlMailbox fdl_;
    Dpv1DataCache cache_;
    ManufacturerList manufacturers_;
    SlaveScan scan_;
    SetSlaveAddressSequence setAddress_;
    xwkip::ReceivedFrame frame_;
    // OnIdle1 routed a frame in this pass; another may wait behind it.
    bool routed_ = false;
};

// The factory the driver program registers: every command client gets a QvmHeadStationSession.
HeadStationSessionFactory QvmHeadStationSessionFactory(win32::Clock& clock = win32::Clock::system());

} // namespace quandrix
