#include "driver/core/QvmHeadStationSession.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/QVMParser.h"
#include "driver/common/StorageNode.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ScanTexts.h"
#include "driver/xwkip/C2InitiateRecord.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace quandrix {

namespace {

// The handler's pace while a procedure runs: one pass of the idle hooks per millisecond at most.
constexpr std::uint32_t PollingPassMs = 1;
// The longest sleep while nothing runs.
constexpr std::uint32_t QuietPassMs = 1000;

unsigned Arg(const QVMParser& parser, int index)
{
    return static_cast<unsigned>(parser.ResultNumber(index));
}

bool SameParameterName(std::string_view a, std::string_view b)
{
    return StorageNode::CompareNames(nullptr, a, b) == 0;
}

} // namespace

QvmHeadStationSession::QvmHeadStationSession(ClientContext& context, win32::Clock& clock)
    : context_(context),
      client_(std::make_shared<ZD_PB_Client>(clock)),
      idle_(context, *client_, crefs_, own_, serialCheck_, DiagnosticLog()),
      connect_(context, *client_),
      detection_(context, *client_, clock),
      fdl_(*client_, clock),
      scan_(context, *client_, own_, fdl_, cache_, manufacturers_),
      setAddress_(context, fdl_)
{
    idle_.SetScanHooks({[this](std::uint32_t status, std::span<const std::uint8_t> data) { fdl_.FdlAnswerArrived(status, data); },
                        [this](unsigned slot, unsigned index, std::span<const std::uint8_t> data) {
                            cache_.CacheStore(scan_.Address(), slot, index, data);
                        }});
}

QvmHeadStationSession::~QvmHeadStationSession() = default;

void QvmHeadStationSession::OnCommand(const QvmCommandSpec& command, const QVMParser& parser, std::string_view)
{
    switch (command.id) {
    case QvmCommandId::SetSerialNr:
        SetSerialNr(parser);
        break;
    case QvmCommandId::AutoDetectBusPrms:
    case QvmCommandId::Connect:
        StartProcedure(command.id);
        break;
    case QvmCommandId::AbortAutoDetectBusPrms:
        // Answered by the head station through the detection; nothing when none runs.
        client_->SendAutoBusPrmAbort();
        break;
    case QvmCommandId::Disconnect:
        Disconnect();
        break;
    case QvmCommandId::C2Initiate:
        C2Initiate(parser);
        break;
    case QvmCommandId::C2ReadReq:
        C2ReadReq(parser);
        break;
    case QvmCommandId::C2WriteReq:
        C2WriteReq(parser);
        break;
    case QvmCommandId::C2Abort:
        C2Abort(parser);
        break;
    case QvmCommandId::ScanSlave:
        ScanSlave(parser);
        break;
    case QvmCommandId::GetLiveList:
        GetLiveList();
        break;
    case QvmCommandId::SetSlaveAddress:
        SetSlaveAddress(parser);
        break;
    default:
        break;
    }
}

void QvmHeadStationSession::OnIdle1()
{
    routed_ = client_->NextReceived(frame_) == 1;
    if (!routed_)
        return;
    // Both procedures see the frame; only a frame neither of them takes is a reply or an indication.
    const bool connectTook = connect_.Offer(frame_);
    const bool detectionTook = detection_.Offer(frame_);
    if (!connectTook && !detectionTook)
        idle_.Handle(frame_);
}

void QvmHeadStationSession::OnIdle2()
{
    // A telegram lost with the connection is never answered; it must not hold the mailbox. Nor can an
    // answer lost by the head station: it could come at any time, and the next telegram's answer would
    // not be told from it, so a new connection is the only sure end of its wait.
    if (client_->GetTcpState() != HeadStationLink::TcpConnected) {
        fdl_.ConnectionDown();
    } else if (fdl_.AnswerLost()) {
        client_->Log(traffic::Remark, fdl::AnswerLostLine);
        client_->CloseAsLost(fdl::AnswerLostReason);
        fdl_.ConnectionDown();
    }
    scan_.Step();
    setAddress_.Step();
    connect_.Step();
    detection_.Step();
}

std::uint32_t QvmHeadStationSession::IdleWaitMs()
{
    if (routed_)
        return 0;
    // A running procedure may have a step due without a frame: it steps at the hooks' polling pace.
    if (connect_.IsActive() || detection_.IsActive() || scan_.Running() || setAddress_.Running())
        return PollingPassMs;
    // Frames and connection events wake the handler; the bounded wait is only a safety net.
    return QuietPassMs;
}

void QvmHeadStationSession::SetActivityNotifier(const std::function<void()>& notify)
{
    client_->SetActivityNotifier(notify);
}

void QvmHeadStationSession::SetPassRunner(const std::function<bool()>& run)
{
    // An answer the head station sends is routed on the transport's thread that received it.
    client_->SetFrameRunner(run);
}

void QvmHeadStationSession::LogPipeTraffic(int kind, std::string_view text)
{
    client_->Log(kind, text);
}

void QvmHeadStationSession::SetSerialNr(const QVMParser& parser)
{
    const std::string& serial = parser.Result(0);
    if (serial.empty()) {
        context_.SendReply(reply::SetSerialNrOk(""));
        return;
    }
    if (serialCheck_.pending) {
        context_.SendReply(reply::SetSerialNrError);
        return;
    }
    serialCheck_ = {true, std::string(SerialNumberProperty), serial};
    if (client_->SendDataServer(SerialNumberProperty) < 0) {
        // Nothing will answer a request that never left; a pending check would refuse every later one.
        serialCheck_ = {};
        context_.SendReply(reply::SetSerialNrError);
    }
}

void QvmHeadStationSession::StartProcedure(QvmCommandId id)
{
    const bool connect = id == QvmCommandId::Connect;
    const std::string_view failed = connect ? reply::ConnectFailed : reply::AutoDetectBusPrmsFailed;
    const DriverConfig& config = context_.ReloadConfig();
    const int port = config.GetPortNr();
    const auto host = config.GetIpNr();
    if (port < 0 || port > 0xFFFF || !host || host->empty()) {
        if (connect)
            client_->Log(traffic::Remark, connectlog::NoRemoteHost);
        context_.SendReply(failed);
        context_.SendReply(reply::InterfaceStatusChanged(reason::InvalidConfigHost));
        return;
    }
    if (connect)
        connect_.Arm();
    else
        detection_.Arm();
    if (client_->TcpConnect(*host, static_cast<std::uint16_t>(port), zdclient::KeepAliveTimeMs) < 0) {
        if (connect)
            client_->Log(traffic::Remark, connectlog::NoTcp);
        context_.SendReply(failed);
        context_.SendReply(reply::InterfaceStatusChanged(reason::NoTcpConnection));
        return;
    }
    if (connect)
        client_->Log(traffic::Remark, connectlog::Started);
}

void QvmHeadStationSession::Disconnect()
{
    if (client_->GetTcpState() == HeadStationLink::TcpConnected)
        client_->SendFdlDisconnect();
    else
        context_.SendReply(reply::DisconnectNotActive);
}

void QvmHeadStationSession::C2Initiate(const QVMParser& parser)
{
    xwkip::C2InitiateRecord record;
    record.userReference = Arg(parser, 0);
    record.stationAddress = static_cast<std::uint8_t>(Arg(parser, 1));
    if (client_->SendV1C2Initiate(0, &record) < 0) {
        const std::string text = reply::C2InitiateCrefError(record.userReference);
        context_.SendReply(text, traffic::Annotated(text, " (userref=%u)", record.userReference));
    }
}

unsigned QvmHeadStationSession::C2ReadLength(unsigned cref, unsigned requested) const
{
    // The device is asked for what the connection can carry, not for the length in the command.
    return static_cast<unsigned>(
        std::min(crefs_.GetMaxLength(static_cast<int>(cref), static_cast<int>(requested)), qvm::MaxC2DataLength));
}

void QvmHeadStationSession::C2ReadReq(const QVMParser& parser)
{
    const unsigned cref = Arg(parser, 0), slot = Arg(parser, 1), index = Arg(parser, 2);
    const unsigned length = C2ReadLength(cref, Arg(parser, 3));
    const std::string refusal = reply::C2ReadReqNegative(cref, 0, 0, 0);
    if (!crefs_.Owns(static_cast<int>(cref))) {
        context_.SendReply(refusal, traffic::Annotated(refusal, " (cref=%u, slot=unknown, index=unknown, length=unknown)", cref));
        return;
    }
    std::array<std::uint8_t, zdclient::C2RecordBytes> record {};
    record[1] = static_cast<std::uint8_t>(cref);
    record[3] = static_cast<std::uint8_t>(slot);
    record[4] = static_cast<std::uint8_t>(index);
    record[5] = static_cast<std::uint8_t>(length);
    if (client_->SendV1C2ReadReq(0, record) < 0)
        context_.SendReply(refusal, traffic::Annotated(refusal, " (cref=%u, slot=%u, index=%u, length=%u)", cref, slot, index, length));
}

void QvmHeadStationSession::C2WriteReq(const QVMParser& parser)
{
    const unsigned cref = Arg(parser, 0), slot = Arg(parser, 1), index = Arg(parser, 2), length = Arg(parser, 3);
    const std::vector<std::uint8_t>& data = parser.HexDumpBytes();
    const std::string refusal = reply::C2WriteReqNegative(cref, 0, 0, 0);
    const std::string numbers = traffic::Annotated(refusal, " (cref=%u, slot=%u, index=%u, length=%u)", cref, slot, index, length);
    if (data.size() != length) {
        context_.SendReply(refusal, numbers);
        return;
    }
    if (!crefs_.Owns(static_cast<int>(cref))) {
        context_.SendReply(refusal, traffic::Annotated(refusal, " (cref=%u, slot=unknown, index=unknown, length=unknown)", cref));
        return;
    }
    std::array<std::uint8_t, zdclient::C2RecordBytes> record {};
    record[1] = static_cast<std::uint8_t>(cref);
    record[3] = static_cast<std::uint8_t>(slot);
    record[4] = static_cast<std::uint8_t>(index);
    record[5] = static_cast<std::uint8_t>(length);
    // A hex dump holds at most 249 bytes, so the data always fits behind the header.
    std::copy_n(data.begin(), std::min(data.size(), record.size() - 6), record.begin() + 6);
    if (client_->SendV1C2WriteReq(0, record) < 0)
        context_.SendReply(refusal, numbers);
}

void QvmHeadStationSession::C2Abort(const QVMParser& parser)
{
    const unsigned cref = Arg(parser, 0);
    if (!crefs_.Owns(static_cast<int>(cref))) {
        const std::string text = reply::C2AbortNotOwned(cref);
        context_.SendReply(text, traffic::Annotated(text, " (cref=%u err=NotOwned)", cref));
        return;
    }
    const std::uint8_t record[zdclient::C2AbortBytes] = {0, static_cast<std::uint8_t>(cref),
                                                         static_cast<std::uint8_t>(Arg(parser, 1)),
                                                         static_cast<std::uint8_t>(Arg(parser, 2))};
    if (client_->SendV1C2Abort(0, record) < 0) {
        const std::string text = reply::C2Abort(cref, 0, 0);
        context_.SendReply(text, traffic::Annotated(text, " (cref=%u)", cref));
    }
}

void QvmHeadStationSession::ScanSlave(const QVMParser& parser)
{
    // Address and mode are checked by the dispatcher.
    const std::string& mode = parser.Result(1);
    const int scanMode = SameParameterName(mode, qvm::ScanModeBasic)      ? scan::ModeBasic
                         : SameParameterName(mode, qvm::ScanModeAdvanced) ? scan::ModeAdvanced
                                                                      : scan::ModeTopo;
    scan_.Start(Arg(parser, 0), scanMode);
}

void QvmHeadStationSession::SetSlaveAddress(const QVMParser& parser)
{
    setAddress_.Start(Arg(parser, 0), Arg(parser, 1), Arg(parser, 2));
}

void QvmHeadStationSession::GetLiveList()
{
    // A request that cannot leave is answered at once, so the client does not wait for nothing.
    if (client_->SendGetLiveList() < 0)
        context_.SendReply(reply::GetLiveListError);
}

HeadStationSessionFactory QvmHeadStationSessionFactory(win32::Clock& clock)
{
    return [&clock](ClientContext& context) -> std::unique_ptr<HeadStationSession> {
        return std::make_unique<QvmHeadStationSession>(context, clock);
    };
}

} // namespace quandrix
