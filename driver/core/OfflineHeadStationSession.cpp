#include "driver/core/OfflineHeadStationSession.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/QVMParser.h"

#include <string>

namespace quandrix {

namespace {

unsigned Arg(const QVMParser& parser, int index)
{
    return static_cast<unsigned>(parser.ResultNumber(index));
}

} // namespace

void OfflineHeadStationSession::OnCommand(const QvmCommandSpec& command, const QVMParser& parser,
                                          std::string_view /*text*/)
{
    switch (command.id) {
    case QvmCommandId::SetSerialNr:
        // The check needs the head station's data server; a request that cannot be sent is answered at
        // once, so no check is left pending.
        context_.SendReply(parser.Result(0).empty() ? reply::SetSerialNrOk("") : std::string(reply::SetSerialNrError));
        break;
    case QvmCommandId::AutoDetectBusPrms:
        StartWithConfig(reply::AutoDetectBusPrmsFailed);
        break;
    case QvmCommandId::Connect:
        StartWithConfig(reply::ConnectFailed);
        break;
    case QvmCommandId::AbortAutoDetectBusPrms:
        // No detection runs, and none is answered.
        break;
    case QvmCommandId::Disconnect:
        context_.SendReply(reply::DisconnectNotActive);
        break;
    case QvmCommandId::C2Initiate:
        context_.SendReply(reply::C2InitiateCrefError(Arg(parser, 0)));
        break;
    case QvmCommandId::C2ReadReq:
        // No connection reference belongs to a client without a head station.
        context_.SendReply(reply::C2ReadReqNegative(Arg(parser, 0), 0, 0, 0));
        break;
    case QvmCommandId::C2WriteReq:
        context_.SendReply(reply::C2WriteReqNegative(Arg(parser, 0), 0, 0, 0));
        break;
    case QvmCommandId::C2Abort:
        context_.SendReply(reply::C2AbortNotOwned(Arg(parser, 0)));
        break;
    case QvmCommandId::ScanSlave:
        // Nothing on the bus can answer a driver without a head station.
        context_.SendReply(reply::ScanSlaveNotPresent(Arg(parser, 0)));
        break;
    case QvmCommandId::GetLiveList:
        context_.SendReply(reply::GetLiveListError);
        break;
    case QvmCommandId::SetSlaveAddress:
        context_.SendReply(reply::SetSlaveAddressError(Arg(parser, 0), Arg(parser, 1)));
        break;
    default:
        break;
    }
}

void OfflineHeadStationSession::StartWithConfig(std::string_view failedReply)
{
    const DriverConfig& config = context_.ReloadConfig();
    const bool addressKnown = config.GetPortNr() >= 0 && config.GetIpNr().has_value();
    context_.SendReply(failedReply);
    context_.SendReply(reply::InterfaceStatusChanged(addressKnown ? reason::NoTcpConnection : reason::InvalidConfigHost));
}

} // namespace quandrix
