#pragma once
// The XWKIP packet protocol between the PC and a head station: frame layout, flags, command codes
// and the texts the client reports. All multi-byte fields are little-endian.
//
//   offset 0      u16 length    whole frame: payload as sent + 8, 8..5128
//   offset 2      u16 command
//   offset 4      u16 flags     low byte: result code of an answer; 0x0100 secondary stream;
//                               0x0200 payload run-length packed
//   offset 6      payload       0..5120 bytes, packed or not
//   offset 6 + n  u16 checksum  XwkipChecksum over command, flags and payload as sent
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xwkip {

inline constexpr std::size_t kHeaderSize = 6;  // length, command, flags
inline constexpr std::size_t kChecksumSize = 2;
inline constexpr std::size_t kFrameOverhead = kHeaderSize + kChecksumSize;
inline constexpr std::size_t kMaxPayload = 5120;
inline constexpr std::size_t kMinFrameLength = kFrameOverhead;
inline constexpr std::size_t kMaxFrameLength = kMaxPayload + kFrameOverhead; // 5128

inline constexpr std::uint16_t kFlagResultMask = 0x00FF;
inline constexpr std::uint16_t kFlagSecondary = 0x0100;
inline constexpr std::uint16_t kFlagPacked = 0x0200;
// Never on the wire: the driver's head-station client marks the frames it makes itself.
inline constexpr std::uint16_t kFlagLocalConnect = 0x4000;
inline constexpr std::uint16_t kFlagLocalConnectionLost = 0x8000;

// A payload is packed only when the estimate promises at least 20 % saving.
inline constexpr int kPackEstimateLimit = 80;
// The escape search starts here; value 0 is never an escape.
inline constexpr std::uint8_t kPreferredEscape = 27;
inline constexpr std::size_t kMaxRun = 255;

enum Command : std::uint16_t {
    XWKIP_CMD_UNKNOWN = 0,
    XWKIP_CMD_LOGIN = 1,
    XWKIP_CMD_DATASERVER = 2,
    XWKIP_CMD_TCP_CONNECT = 3,
    XWKIP_CMD_TCP_DISCONNECT = 4,
    XWKIP_CMD_SELECT_NETWORK = 256,
    XWKIP_FDL_CMD_BUSPRM_SET = 257,
    XWKIP_FDL_CMD_BUSPRM_GET = 258,
    XWKIP_FDL_CMD_SEND_FDL = 259,
    XWKIP_FDL_CMD_AUTOBUSPRM = 260,
    XWKIP_FDL_CMD_AUTOBUSPRM_ABORT = 261,
    XWKIP_FDL_CMD_CONNECT = 262,
    XWKIP_FDL_CMD_DISCONNECT = 263,
    XWKIP_FDL_CMD_GET_LIVELIST = 264,
    XWKIP_V1C2_CMD_INITIATE = 512,
    XWKIP_V1C2_CMD_ABORT = 513,
    XWKIP_V1C2_CMD_READREQ = 514,
    XWKIP_V1C2_CMD_WRITEREQ = 515,
    XWKIP_V1C2_IND_INITIATE_CREF = 516,
    XWKIP_V1C2_CMD_FUNCTIONS_CLAIM = 517,
    XWKIP_V1C2_CMD_FUNCTIONS_RELEASE = 518,
    XWKIP_CMD_START = 768,
    XWKIP_CMD_STOP = 769,
    XWKIP_CMD_DATAPACKET = 770,
};

// Result code of an unknown-command or disconnect answer: the head station has no free connection.
inline constexpr std::uint8_t kResultConnectionLimit = 3;

// The protocol's name of a command code ("XWKIP_FDL_CMD_CONNECT"), or empty for a code it does not name.
std::string_view CommandName(std::uint16_t command);

// Status texts of the TCP client, kept as the head-station tools have always shown them.
namespace text {
inline constexpr std::string_view kStartupFailed = "Unable to startup winsock";
inline constexpr std::string_view kHostNotFound = "Unable to locate remote host";
inline constexpr std::string_view kNoSocket = "Unable to create socket";
inline constexpr std::string_view kConnectFailed = "Unable to connect";
inline constexpr std::string_view kLengthTooLarge = "Incomming packet length too large";
inline constexpr std::string_view kLengthTooSmall = "Incoming packet length too small";
inline constexpr std::string_view kRemoteClosed = "Connection closed by remote host";
inline constexpr std::string_view kConnectionClosed = "Connection closed";
inline constexpr std::string_view kObjectTerminated = "Object terminated";
inline constexpr std::string_view kCodeSuffix = " (code: %u)";
} // namespace text

} // namespace xwkip
