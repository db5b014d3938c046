#include "driver/core/OfflineHeadStationSession.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/QVMParser.h"
#include "driver/common/StorageNode.h"

#include <string>

namespace quandrix {

namespace {

unsigned Arg(const QVMParser& parser, int index)
{
    return static_cast<unsigned>(parser.ResultNumber(index));
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return StorageNode::CompareNames(nullptr, a, b) == 0;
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
        ScanSlave(parser);
        break;
    case QvmCommandId::GetLiveList:
        context_.SendReply(reply::GetLiveListError);
        break;
    case QvmCommandId::SetSlaveAddress:
        SetSlaveAddress(parser);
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

void OfflineHeadStationSession::ScanSlave(const QVMParser& parser)
{
    const unsigned address = Arg(parser, 0);
    if (address > static_cast<unsigned>(qvm::MaxStationAddress)) {
        context_.SendReply(reply::ScanSlaveIllegalAddress(address));
        return;
    }
    context_.ParameterTree().DeletePath({prmtree::ScanResults, std::to_string(address)});
    const std::string& mode = parser.Result(1);
    if (!EqualsNoCase(mode, qvm::ScanModeBasic) && !EqualsNoCase(mode, qvm::ScanModeAdvanced) &&
        !EqualsNoCase(mode, qvm::ScanModeTopo)) {
        context_.SendReply(reply::ScanSlaveUnknownMode(address));
        return;
    }
    context_.SendReply(reply::ScanSlaveNotPresent(address));
}

void OfflineHeadStationSession::SetSlaveAddress(const QVMParser& parser)
{
    const unsigned oldAddress = Arg(parser, 0);
    const unsigned newAddress = Arg(parser, 1);
    const unsigned lockType = Arg(parser, 2);
    const unsigned highest = static_cast<unsigned>(qvm::MaxStationAddress);
    if (oldAddress > highest)
        context_.SendReply(reply::SetSlaveAddressIllegalAddress(oldAddress));
    else if (newAddress > highest)
        context_.SendReply(reply::SetSlaveAddressIllegalAddress(newAddress));
    else if (lockType > 1)
        context_.SendReply(reply::SetSlaveAddressIllegalLockType(lockType));
    else
        context_.SendReply(reply::SetSlaveAddressError(oldAddress, newAddress));
}

} // namespace quandrix
