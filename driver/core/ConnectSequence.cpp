/*
 * Works the connection up as a chain of requests with one answer outstanding at a time. Offer
 * keeps a frame that matches awaiting_, and Step consumes it and either sends the next request or
 * closes the attempt through End or ConnectionRefusedOrLost. Each helper that sends a request
 * moves awaiting_ on to that request's command once it went out. active_ decides whether frames
 * are taken at all, and ending_ records that the client already has its failure reply. Arm must
 * run before a frame is accepted.
 */
#include "driver/core/ConnectSequence.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/QvmLanguage.h"
#include "driver/core/BusPrmRecord.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ZD_PB_Client.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quandrix {

namespace {
// Stored in awaiting_ when no particular answer is due, so that Offer takes just refusals and
// connection events.
constexpr std::uint16_t AwaitingNothing = 0xFFFF;

// The format must hold exactly one conversion that fits the type of `value`, because it is passed
// on at run time. Text beyond 199 characters is cut.
std::string Formatted(std::string_view format, auto value)
{
    char line[200];
    // A string_view need not end in a null character, which snprintf requires, hence the copy into
    // a string.
    std::snprintf(line, sizeof line, std::string(format).c_str(), value);
    return line;
}
} // namespace

ConnectSequence::ConnectSequence(ClientContext& context, ZD_PB_Client& client) : context_(context), client_(client)
{
}

// Emptying the mailbox keeps a frame left from an earlier attempt from being taken for the outcome
// of the new TCP connect.
void ConnectSequence::Arm()
{
    mailbox_.reset();
    active_ = true;
    ending_ = false;
    awaiting_ = xwkip::XWKIP_CMD_TCP_CONNECT;
}

bool ConnectSequence::Offer(const xwkip::ReceivedFrame& frame)
{
    if (!active_)
        return false;
    // These two can arrive at any stage in place of the awaited answer, so they are accepted
    // whatever awaiting_ holds.
    const bool refusalOrLoss = frame.command == xwkip::XWKIP_CMD_UNKNOWN || frame.command == xwkip::XWKIP_CMD_TCP_DISCONNECT;
    if (frame.command != awaiting_ && !refusalOrLoss)
        return false;
    // There is room for one frame: a later accepted frame replaces one that Step has not handled
    // yet.
    mailbox_ = frame;
    return true;
}

void ConnectSequence::Log(std::string_view line)
{
    client_.Log(traffic::Remark, line);
}

void ConnectSequence::End(std::string_view failure, std::string_view event)
{
    // ending_ limits the client to one failure reply, even if End is reached again.
    if (!ending_) {
        context_.SendReply(failure);
        if (!event.empty())
            context_.SendReply(reply::InterfaceStatusChanged(event));
    }
    ending_ = true;
    // The answer to the disconnect ends the sequence; without a connection it stays armed until the
    // next Connect.
    awaiting_ = xwkip::XWKIP_FDL_CMD_DISCONNECT;
    client_.SendFdlDisconnect();
}

// Handles at most one frame per call. A non-zero result code ends the attempt at each connecting
// stage, and zero leads on to the request of the next stage.
int ConnectSequence::Step()
{
    if (!active_) {
        client_.PushStatusText({}); // hides the master status form
        return 0;
    }
    if (!mailbox_)
        return 0;
    // The frame is copied out and the mailbox emptied first, so the frame is acted on once and the
    // box is free for the next one.
    const xwkip::ReceivedFrame frame = *mailbox_;
    mailbox_.reset();
    const unsigned code = frame.resultCode();
    const DriverConfig& config = context_.Config();

    switch (frame.command) {
    case xwkip::XWKIP_CMD_TCP_CONNECT: {
        if (code != 0) {
            Log(connectlog::TcpFailed);
            End(reply::ConnectFailed, reason::NoTcpConnection);
            break;
        }
        const int usePassword = config.GetUsePassword();
        // The setting has three outcomes: negative is an invalid configuration, 0 goes straight to
        // claiming the functions, and a positive value requires both a user name and a password.
        if (usePassword < 0) {
            Log(connectlog::NoUsePassword);
            End(reply::ConnectFailed, reason::InvalidConfigUsePassword);
        } else if (usePassword == 0) {
            Log(connectlog::TcpToClaim);
            ClaimFunctions();
        } else {
            const auto user = config.GetUserName();
            const auto password = config.GetPassword();
            if (!user || !password) {
                Log(connectlog::NoLogin);
                End(reply::ConnectFailed, reason::InvalidConfigLogin);
            } else {
                Log(connectlog::TcpToLogin);
                // awaiting_ moves on only after Sent returned true. On failure Sent has already
                // set awaiting_ itself, to the disconnect answer or to AwaitingNothing, and that
                // must not be overwritten.
                if (Sent(client_.SendLogin(*user, *password))) {
                    awaiting_ = xwkip::XWKIP_CMD_LOGIN;
                    client_.PushStatusText(statustext::LoggingIn);
                }
            }
        }
        break;
    }
    case xwkip::XWKIP_CMD_LOGIN:
        if (code != 0) {
            Log(connectlog::LoginFailed);
            End(reply::ConnectFailedLogin);
        } else {
            Log(connectlog::LoginToClaim);
            ClaimFunctions();
        }
        break;
    case xwkip::XWKIP_V1C2_CMD_FUNCTIONS_CLAIM:
        // Code 1 is told apart from other failures because it gets its own reason event. The other
        // codes send the failure reply without an event.
        if (code == 1) {
            Log(connectlog::ClaimNotLoggedIn);
            End(reply::ConnectFailed, reason::PasswordNotSet);
        } else if (code != 0) {
            End(reply::ConnectFailed);
        } else {
            SelectNetwork();
        }
        break;
    case xwkip::XWKIP_CMD_SELECT_NETWORK:
        if (code != 0) {
            Log(connectlog::NetworkFailed);
            End(reply::ConnectFailedSelectNetwork, reason::SelectNetworkFailed);
        } else {
            Log(connectlog::NetworkToBusPrm);
            SetBusParameters();
        }
        break;
    case xwkip::XWKIP_FDL_CMD_BUSPRM_SET:
        if (code != 0) {
            Log(connectlog::BusPrmFailed);
            End(reply::ConnectFailedSetBusParameters, reason::SetBusParametersFailed);
        } else {
            PutOnline();
        }
        break;
    case xwkip::XWKIP_FDL_CMD_CONNECT:
        if (code != 0) {
            Log(connectlog::ConnectFailed);
            End(reply::ConnectFailed, reason::MasterOnlineFailed);
        } else {
            Log(connectlog::Finished);
            context_.SendReply(reply::ConnectOk);
            // From here on Offer declines every frame, so they go to the reply handler.
            active_ = false;
        }
        break;
    case xwkip::XWKIP_FDL_CMD_DISCONNECT:
        // A failing code adds an error reply but does not stop the closing: the TCP connection is
        // dropped and the sequence ends either way.
        if (code != 0) {
            Log(connectlog::DisconnectFailed);
            context_.SendReply(reply::DisconnectError);
        }
        Log(connectlog::DisconnectOk);
        client_.ExpectDisconnect();
        client_.PushStatusText(statustext::PuttingOffline);
        client_.TcpDisconnect();
        active_ = false;
        break;
    // Each answer the sequence waits for has its own case above, so what arrives here is a refusal
    // or a connection event.
    default:
        ConnectionRefusedOrLost(frame);
        break;
    }
    return 1;
}

// The order of the tests matters: an attempt already ending is finished without a further reply,
// then a lost connection is recognised by its flag, and only then does the result code decide.
void ConnectSequence::ConnectionRefusedOrLost(const xwkip::ReceivedFrame& frame)
{
    const unsigned code = frame.resultCode();
    if (ending_) {
        // The client has its failure reply; whatever the head station says now ends the sequence.
        client_.ExpectDisconnect();
        active_ = false;
        return;
    }
    if ((frame.flags & xwkip::kFlagLocalConnectionLost) != 0) {
        // The connection dropped half-way: the client learns it once, as the failure of its Connect.
        Log(connectlog::ConnectionLost);
        context_.SendReply(reply::ConnectFailed);
        context_.SendReply(reply::InterfaceStatusChanged(reason::ConnectionLost));
        active_ = false;
        return;
    }
    // Unlike the general refusal below, this one leaves the TCP connection alone and stays armed.
    // With ending_ set, the next refusal or connection event takes the first branch and ends the
    // sequence without a second reply.
    if (code == xwkip::kResultConnectionLimit) {
        context_.SendReply(reply::ConnectFailed);
        client_.ExpectDisconnect();
        context_.SendReply(reply::InterfaceStatusChanged(reason::ConnectionLimit));
        ending_ = true;
        awaiting_ = AwaitingNothing;
        return;
    }
    Log(Formatted(connectlog::Refused, code));
    context_.SendReply(reply::ConnectFailed);
    client_.ExpectDisconnect();
    client_.PushStatusText(statustext::PuttingOffline);
    context_.SendReply(reply::InterfaceStatusChanged(reason::ConnectFailed));
    // A refused connection is of no further use; it is not left open for the head station to drop.
    client_.TcpDisconnect();
    active_ = false;
}

// Takes the result of a send call, where negative means failure, and settles what the client is
// told. Callers must stop when it returns false.
bool ConnectSequence::Sent(int result)
{
    if (result >= 0)
        return true;
    // A request lost with the connection: the head station's refusal or the loss of the connection,
    // both still on their way, explain it to the client; answering now would be a second reply.
    if (client_.GetTcpState() != HeadStationLink::TcpConnected) {
        // ending_ stays false here, so the frame that explains the loss still produces the failure
        // reply in ConnectionRefusedOrLost.
        awaiting_ = AwaitingNothing;
        return false;
    }
    // With the connection still up, no frame will come to explain the failure, so the reply is
    // sent here.
    End(reply::ConnectFailed);
    return false;
}

// Reached from two stages: directly after the TCP connect when no password is used, and after a
// successful login.
void ConnectSequence::ClaimFunctions()
{
    if (!Sent(client_.SendFunctionsClaim()))
        return;
    awaiting_ = xwkip::XWKIP_V1C2_CMD_FUNCTIONS_CLAIM;
    client_.PushStatusText(statustext::ClaimingFunctions);
}

void ConnectSequence::SelectNetwork()
{
    const int network = context_.Config().GetNetworkNr();
    // The number travels in one byte. Without the check, 256 would be cast to 0 and select a
    // different network.
    if (network < 0 || network > 255) {
        Log(connectlog::NoNetwork);
        End(reply::ConnectFailed, reason::InvalidConfigNetwork);
        return;
    }
    Log(connectlog::ClaimToNetwork);
    if (!Sent(client_.SendSelectNetwork(static_cast<std::uint8_t>(network))))
        return;
    awaiting_ = xwkip::XWKIP_CMD_SELECT_NETWORK;
    client_.PushStatusText(statustext::SelectingNetwork);
}

void ConnectSequence::SetBusParameters()
{
    xwkip::BusParameterRecord record;
    // This value stands when the record cannot be built from the parameter tree, and so tells that
    // case from a request that failed to go out.
    int result = zdresult::NoRecord;
    if (GetBusPrmRecord(context_.ParameterTree(), &record) == 0) {
        const auto bytes = record.encode();
        result = client_.SendBusPrmSet(bytes);
    }
    if (result < 0) {
        Log(Formatted(connectlog::BusPrmRequestFailed, result));
        // Without a record nothing was sent, so the attempt ends at once. A failed send goes
        // through Sent, which first checks whether the connection is gone.
        if (result == zdresult::NoRecord)
            End(reply::ConnectFailed);
        else
            Sent(result);
        return;
    }
    awaiting_ = xwkip::XWKIP_FDL_CMD_BUSPRM_SET;
    client_.PushStatusText(statustext::SettingBusParameters);
}

void ConnectSequence::PutOnline()
{
    // The time-out travels in one byte: a configured 300 s must not become 44 s.
    const int timeout = std::clamp(context_.Config().GetConnectTimeout(), MinConnectTimeout, MaxConnectTimeout);
    Log(Formatted(connectlog::BusPrmToConnect, static_cast<unsigned>(timeout)));
    if (const int result = client_.SendFdlConnect(static_cast<std::uint8_t>(timeout)); result < 0) {
        Log(connectlog::ConnectRequestFailed);
        // The result is known to be negative, so Sent is called for its handling of the failure
        // and its return value is not needed.
        Sent(result);
        return;
    }
    awaiting_ = xwkip::XWKIP_FDL_CMD_CONNECT;
    client_.PushStatusText(statustext::WaitingForTokenRing);
}

} // namespace quandrix
