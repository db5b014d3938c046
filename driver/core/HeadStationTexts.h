#pragma once
// Texts and limits of the driver's head-station side: the traffic log's kinds and line forms, the
// status texts of the master status form, the log lines of the connect sequence and of the reply
// handler, and the sizes of the client's queues. Log readers search for these lines, odd spellings
// included.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quandrix {

namespace traffic {
// Kinds of traffic-log lines (PipeInput and PipeOutput are in HeadStationSession.h).
inline constexpr int Remark = 0;
inline constexpr int FromHeadStation = 3;
inline constexpr int ToHeadStation = 4;
// The text after the time of a line of each kind.
inline constexpr std::string_view KindText[] = {"", "QVM>> ", "QVM<< ", "ZD>> ", "ZD<< "};
// A reply as the traffic log shows it: the reply followed by its numbers, e.g. " (cref=%u)".
template <typename... Values>
std::string Annotated(std::string_view reply, const char* format, Values... values)
{
    char tail[160];
    std::snprintf(tail, sizeof tail, format, values...);
    return std::string(reply) + tail;
}
// Characters of one line, its NUL not counted; a longer line is cut.
inline constexpr std::size_t MaxLineLength = 1023;
inline constexpr long MaxLines = 10000;
} // namespace traffic

namespace zdclient {
// Queue sizes of the head-station client.
inline constexpr std::size_t CommandSlots = 10;
inline constexpr std::size_t CommandSlotBytes = 128;
inline constexpr std::size_t StatusSlots = 32;
inline constexpr std::size_t StatusSlotBytes = 256;
// The response ring holds about two frames of the largest size.
inline constexpr std::size_t ResponseRingBytes = 10000;
inline constexpr std::size_t SecondaryRingBytes = 0;
// The connect request block: u32 size, kind, host[65], u16 port, u32 keep-alive, u32 interval.
inline constexpr std::size_t ConnectRequestBytes = 80;
inline constexpr std::uint8_t KindConnect = 1;
inline constexpr std::size_t MaxHostLength = 64;
inline constexpr std::uint32_t KeepAliveTimeMs = 5000;
inline constexpr std::uint32_t KeepAliveIntervalMs = 1000;
inline constexpr int SocketBufferBytes = 8192;
// The client thread's longest sleep: the transport wakes it when a connection closes, and it looks
// at the connection at least this often.
inline constexpr std::chrono::milliseconds Pass {1000};
// The login text "user:base64(password)" and its NUL fit this many bytes.
inline constexpr std::size_t LoginRoom = 256;
// The DP-V1 class-2 records.
inline constexpr std::size_t C2RecordBytes = 261;
inline constexpr std::size_t C2AbortBytes = 4;
inline constexpr std::size_t FdlRecordBytes = 250;
} // namespace zdclient

// Results of the head-station client's requests beyond those of SendFrame.
namespace zdresult {
inline constexpr int QueueFull = -2;
inline constexpr int AlreadyWaiting = -3;
inline constexpr int HostTooLong = -4;
inline constexpr int RecordInvalid = -1;
inline constexpr int WrongChannel = -2;
inline constexpr int RecordMissing = -12;
inline constexpr int LoginTooLong = -5;
inline constexpr int NoRecord = -1000;
} // namespace zdresult

namespace zdlog {
inline constexpr std::string_view Started = "ZD_PB_Client started.";
inline constexpr std::string_view TcpConnect = "TCP_Connect";
inline constexpr std::string_view TcpDisconnect = "TCP_Disconnect";
inline constexpr std::string_view DisconnectReason = "Appication function disconnected";
inline constexpr std::string_view Ok = "(ok)";
inline constexpr std::string_view Error = "(error)";
} // namespace zdlog

namespace statustext {
inline constexpr std::string_view LoggingIn = "Logging in...";
inline constexpr std::string_view ClaimingFunctions = "Selecting DP-V1 Class 2 functions...";
inline constexpr std::string_view SelectingNetwork = "Selecting network...";
inline constexpr std::string_view SettingBusParameters = "Setting busparameters...";
inline constexpr std::string_view WaitingForTokenRing = "Waiting for token-ring...";
inline constexpr std::string_view PuttingOffline = "Putting master offline...";
} // namespace statustext

namespace connectlog {
inline constexpr std::string_view Started = "Connect state-machine started...";
inline constexpr std::string_view NoRemoteHost = "Unable to connect due to no remote-host info";
inline constexpr std::string_view NoTcp = "Unable to establish TCP connection";
inline constexpr std::string_view TcpFailed = "ConnectState XWKIP_CMD_TCP_CONNECT response failed";
inline constexpr std::string_view NoUsePassword =
    "ConnectState XWKIP_CMD_TCP_CONNECT response ok, failed to get 'UsePassword' value";
inline constexpr std::string_view TcpToClaim = "ConnectState XWKIP_CMD_TCP_CONNECT response ok, go to XWKIP_V1C2_CMD_FUNCTIONS_CLAIM";
inline constexpr std::string_view TcpToLogin = "ConnectState XWKIP_CMD_TCP_CONNECT response ok, go to XWKIP_CMD_LOGIN";
inline constexpr std::string_view NoLogin =
    "ConnectState XWKIP_CMD_TCP_CONNECT response ok, failed to get 'UserName' or 'Password' value";
inline constexpr std::string_view LoginFailed = "ConnectState XWKIP_CMD_LOGIN response failed";
inline constexpr std::string_view LoginToClaim = "ConnectState XWKIP_CMD_LOGIN response ok, go to XWKIP_V1C2_CMD_FUNCTIONS_CLAIM";
inline constexpr std::string_view ClaimNotLoggedIn =
    "ConnectState XWKIP_V1C2_CMD_FUNCTIONS_CLAIM response failed (not logged in)";
inline constexpr std::string_view NoNetwork =
    "ConnectState XWKIP_V1C2_CMD_FUNCTIONS_CLAIM response ok, failed to get 'NetworkNr' value";
inline constexpr std::string_view ClaimToNetwork =
    "ConnectState XWKIP_V1C2_CMD_FUNCTIONS_CLAIM response ok, go to XWKIP_CMD_SELECT_NETWORK";
inline constexpr std::string_view NetworkFailed = "ConnectState XWKIP_CMD_SELECT_NETWORK response failed";
inline constexpr std::string_view NetworkToBusPrm =
    "ConnectState XWKIP_CMD_SELECT_NETWORK response ok, go to XWKIP_FDL_CMD_BUSPRM_SET";
inline constexpr std::string_view BusPrmRequestFailed = "ConnectState XWKIP_FDL_CMD_BUSPRM_SET request failed (%d)";
inline constexpr std::string_view BusPrmFailed = "ConnectState XWKIP_FDL_CMD_BUSPRM_SET response failed";
inline constexpr std::string_view BusPrmToConnect =
    "ConnectState XWKIP_FDL_CMD_BUSPRM_SET response ok, go to XWKIP_FDL_CMD_CONNECT (%u sec)";
inline constexpr std::string_view ConnectRequestFailed = "ConnectState XWKIP_FDL_CMD_CONNECT request failed";
inline constexpr std::string_view ConnectFailed = "ConnectState XWKIP_FDL_CMD_CONNECT response failed";
inline constexpr std::string_view Finished = "ConnectState XWKIP_FDL_CMD_CONNECT response ok, finished!";
inline constexpr std::string_view DisconnectFailed = "ConnectState XWKIP_FDL_CMD_DISCONNECT response failed";
inline constexpr std::string_view DisconnectOk = "ConnectState XWKIP_FDL_CMD_DISCONNECT response ok";
inline constexpr std::string_view Refused = "ConnectState XWKIP_CMD_UNKNOWN response failed (code=%u)";
inline constexpr std::string_view ConnectionLost = "ConnectState connection lost";
} // namespace connectlog

namespace replylog {
inline constexpr std::string_view BusParamSet = "(Busparam set response)";
inline constexpr std::string_view Unhandled = "Received unhandled command/response: len=%u cmd=%04X, flags=%04X error=%02X";
} // namespace replylog

// The data-server property that holds the head station's serial number.
inline constexpr std::string_view SerialNumberProperty = "property_SerialNoPad";

// The bus-parameter detection waits this long after selecting the network, so the head station
// has listened to the bus before it is asked.
inline constexpr std::chrono::milliseconds DetectionSettleTime {2500};

// The master's time-out for entering the token ring travels in one byte.
inline constexpr int MinConnectTimeout = 1;
inline constexpr int MaxConnectTimeout = 255;

} // namespace quandrix
