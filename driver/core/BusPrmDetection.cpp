/*
 * Runs the detection as a sequence of requests and answers over the head station client. Arm
 * starts a run but sends nothing, so the connection has to be opened by the caller. Offer then
 * puts a matching frame into a mailbox with room for one, and Step takes it out, judges its result
 * code and sends the next request. The member awaiting_ ties the two together: it names the answer
 * the current stage needs, and it moves on only when a request has gone out. Failures and success
 * alike leave through End.
 */
#include "driver/core/BusPrmDetection.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/QvmLanguage.h"
#include "driver/common/StorageNode.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ZD_PB_Client.h"

#include <charconv>

namespace quandrix {

namespace {

// The rate a detected baud-rate index stands for; an index the master does not know counts as the
// usual 1.5 Mbit/s.
constexpr std::uint32_t FallbackBaudRate = 1500000;

// The decimal number a bound or default node holds, or none.
std::optional<std::uint64_t> NodeNumber(const StorageNode* node)
{
    // The tree keeps a value as the name of the node's first child, so a bound of 37 is a child
    // named "37".
    const StorageNode* value = node ? node->FirstChild() : nullptr;
    if (!value)
        return std::nullopt;
    const std::string& text = value->GetName();
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a decimal number. "0x10" stops after its "0", a minus sign is not
    // accepted for an unsigned type, and empty or overflowing text sets the error; each of these
    // counts as no number.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

// Keeps references only, so the context, the client and the clock must outlive this object.
BusPrmDetection::BusPrmDetection(ClientContext& context, ZD_PB_Client& client, win32::Clock& clock)
    : context_(context), client_(client), clock_(clock)
{
}

void BusPrmDetection::Arm()
{
    // A frame left from an earlier run would otherwise be taken for an answer in this one.
    mailbox_.reset();
    active_ = true;
    awaiting_ = xwkip::XWKIP_CMD_TCP_CONNECT;
}

// True means the frame was taken and the caller should not pass it on. Nothing is handled here;
// that waits for Step.
bool BusPrmDetection::Offer(const xwkip::ReceivedFrame& frame)
{
    if (!active_)
        return false;
    const bool own = frame.command == awaiting_ || frame.command == xwkip::XWKIP_FDL_CMD_AUTOBUSPRM_ABORT ||
                     frame.command == xwkip::XWKIP_CMD_UNKNOWN || frame.command == xwkip::XWKIP_CMD_TCP_DISCONNECT;
    if (!own)
        return false;
    // There is one slot, so a second matching frame that comes before Step replaces the first.
    mailbox_ = frame;
    return true;
}

// The reply goes out before the status event, and an empty event sends the reply alone.
// ExpectDisconnect must precede TcpDisconnect, so that the client has been told before the
// connection closes. Once active_ is false, Offer refuses later frames and they go on to others.
void BusPrmDetection::End(std::string_view finalReply, std::string_view event)
{
    context_.SendReply(finalReply);
    if (!event.empty())
        context_.SendReply(reply::InterfaceStatusChanged(event));
    client_.ExpectDisconnect();
    client_.TcpDisconnect();
    active_ = false;
}

int BusPrmDetection::Step()
{
    if (!active_ || !mailbox_)
        return 0;
    const xwkip::ReceivedFrame frame = *mailbox_;
    // Emptied before the frame is handled, so that the next Step does not handle it again.
    mailbox_.reset();
    const unsigned code = frame.resultCode();
    const DriverConfig& config = context_.Config();

    switch (frame.command) {
    case xwkip::XWKIP_CMD_TCP_CONNECT: {
        if (code != 0) {
            End(reply::AutoDetectBusPrmsFailed, reason::NoTcpConnection);
            break;
        }
        const int usePassword = config.GetUsePassword();
        // A negative value means the setting could not be used, 0 means no login, and a positive
        // value requires both user name and password.
        if (usePassword < 0) {
            End(reply::AutoDetectBusPrmsFailed, reason::InvalidConfigUsePassword);
        } else if (usePassword == 0) {
            SelectNetwork();
        } else {
            const auto user = config.GetUserName();
            const auto password = config.GetPassword();
            if (!user || !password)
                End(reply::AutoDetectBusPrmsFailed, reason::InvalidConfigLogin);
            else if (Sent(client_.SendLogin(*user, *password)))
                awaiting_ = xwkip::XWKIP_CMD_LOGIN;
        }
        break;
    }
    case xwkip::XWKIP_CMD_LOGIN:
        if (code != 0)
            End(reply::AutoDetectBusPrmsFailedLogin);
        else
            SelectNetwork();
        break;
    case xwkip::XWKIP_CMD_SELECT_NETWORK:
        if (code != 0) {
            End(reply::AutoDetectBusPrmsFailedSelectNetwork, reason::SelectNetworkFailed);
            break;
        }
        // Step does not return during this pause, so no other frame is handled until the detection
        // request has been sent.
        clock_.sleepFor(DetectionSettleTime);
        if (Sent(client_.SendAutoBusPrm()))
            awaiting_ = xwkip::XWKIP_FDL_CMD_AUTOBUSPRM;
        break;
    case xwkip::XWKIP_FDL_CMD_AUTOBUSPRM: {
        // An error code and a record that cannot be decoded lead to the same failure reply.
        const auto detected = code == 0 ? xwkip::BusParameterRecord::decode(frame.data()) : std::nullopt;
        if (!detected) {
            End(reply::AutoDetectBusPrmsError, reason::DetectFailed);
            break;
        }
        // The values must go out before End, so that the client has them when the closing reply
        // arrives.
        Report(*detected);
        End(reply::AutoDetectBusPrmsOk);
        break;
    }
    // Offer takes this answer at any stage, so an abort can end the run before the detection
    // request was even sent.
    case xwkip::XWKIP_FDL_CMD_AUTOBUSPRM_ABORT:
        End(code != 0 ? reply::AbortAutoDetectBusPrmsError : reply::AbortAutoDetectBusPrmsOk);
        break;
    // XWKIP_CMD_UNKNOWN and XWKIP_CMD_TCP_DISCONNECT arrive here, whatever stage the run is in.
    // The local flag is tested before the result code, so a lost connection is named as the reason
    // whatever code the frame carries.
    default:
        // Refused by the head station, or the connection dropped: one failure reply all the same.
        if ((frame.flags & xwkip::kFlagLocalConnectionLost) != 0)
            End(reply::AutoDetectBusPrmsFailed, reason::ConnectionLost);
        else if (code == xwkip::kResultConnectionLimit)
            End(reply::AutoDetectBusPrmsFailed, reason::ConnectionLimit);
        else
            End(reply::AutoDetectBusPrmsFailed, reason::ConnectFailed);
        break;
    }
    return 1;
}

bool BusPrmDetection::Sent(int result)
{
    if (result >= 0)
        return true;
    // Lost with the connection: the refusal or the loss, still on its way, ends the detection.
    if (client_.GetTcpState() != HeadStationLink::TcpConnected) {
        // No stage waits for this value, so a late ordinary answer is no longer taken. active_
        // stays true, which lets the frame with the reason reach the default case of Step and
        // produce the single reply there.
        awaiting_ = 0xFFFF;
        return false;
    }
    // The connection still stands, so no frame would come to end the run; it has to end here.
    End(reply::AutoDetectBusPrmsFailed);
    return false;
}

// Reached straight after the connection when no login is needed, otherwise after a successful
// login.
void BusPrmDetection::SelectNetwork()
{
    const int network = context_.Config().GetNetworkNr();
    // Checked before the cast to one byte, which would turn 256 into network 0.
    if (network < 0 || network > 255) {
        End(reply::AutoDetectBusPrmsFailed, reason::InvalidConfigNetwork);
        return;
    }
    // awaiting_ is set only on success, because Sent may just have changed it or ended the run.
    if (Sent(client_.SendSelectNetwork(static_cast<std::uint8_t>(network))))
        awaiting_ = xwkip::XWKIP_CMD_SELECT_NETWORK;
}

std::uint64_t BusPrmDetection::Limit(std::string_view name, std::uint64_t value) const
{
    const StorageNode& tree = context_.ParameterTree();
    // A bound that is absent or not a decimal number has no effect. The maximum is applied last
    // and wins if the two contradict each other: with Min 10 and Max 8, a value of 5 becomes 10
    // and then 8.
    if (const auto min = NodeNumber(tree.FindPath({prmtree::BusPrm, name, prmtree::Min})); min && *min > value)
        value = *min;
    if (const auto max = NodeNumber(tree.FindPath({prmtree::BusPrm, name, prmtree::Max})); max && *max < value)
        value = *max;
    return value;
}

std::string BusPrmDetection::DefaultOr(std::uint32_t rate, std::string_view name, std::uint64_t detected) const
{
    // The rate is part of the path, so at 1500000 the default for MinTsdr is read from
    // DefBusPrm.1500000.MinTsdr. Its text is passed on as it stands.
    const StorageNode* node = context_.ParameterTree().FindPath({prmtree::DefBusPrm, std::to_string(rate), name});
    if (node && node->FirstChild())
        return node->FirstChild()->GetName();
    return std::to_string(detected);
}

void BusPrmDetection::Report(const xwkip::BusParameterRecord& detected)
{
    // The rate also selects the defaults used below, so an unknown index gets those of 1500000.
    const std::uint32_t rate = xwkip::BaudRateOfIndex(detected.baudRateIndex).value_or(FallbackBaudRate);
    const auto limited = [this](std::string_view name, std::uint64_t value) { return std::to_string(Limit(name, value)); };
    const std::pair<std::string_view, std::string> events[] = {
        {"BusPrm.MasterAddr.Val", limited("MasterAddr", detected.masterAddress)},
        {"BusPrm.Baudrate.Val", limited("Baudrate", rate)},
        {"BusPrm.TSlot.Val", limited("TSlot", detected.tSlot)},
        {"BusPrm.MinTsdr.Val", DefaultOr(rate, "MinTsdr", detected.minTsdr)},
        {"BusPrm.MaxTsdr.Val", limited("MaxTsdr", detected.maxTsdr)},
        {"BusPrm.TSet.Val", limited("TSet", detected.tSet)},
        {"BusPrm.Tquiet.Val", limited("Tquiet", detected.tQuiet)},
        {"BusPrm.GapFactor.Val", DefaultOr(rate, "GapFactor", detected.gapFactor)},
        {"BusPrm.Maxretry.Val", DefaultOr(rate, "Maxretry", detected.maxRetry)},
        {"BusPrm.HSA.Val", limited("HSA", detected.hsa)},
        {"BusPrm.Ttr.Val", DefaultOr(rate, "Ttr", detected.ttr)},
        {"BusPrm.MinTsdr.Stat", std::string(busprmcheck::Ok)},
        {"BusPrm.MaxTsdr.Stat", std::string(busprmcheck::Ok)},
        {"BusPrm.TQuiet.Stat", std::string(busprmcheck::Ok)},
    };
    for (const auto& [path, value] : events)
        context_.SendReply(reply::PrmAdded(path, value));
}

} // namespace quandrix
