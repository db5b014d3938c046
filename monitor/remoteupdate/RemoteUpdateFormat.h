#pragma once
// The remote firmware update over XWKIP: command codes, the upload block and its echo, the upload
// scrambling table, the timing of the update thread, and its states, errors and texts.
//
// Upload block (request of 1024 and 1025), always 1032 bytes, little-endian:
//   offset 0   u32 offset of the block in the data
//   offset 4   u32 block length, 1..1024
//   offset 8   1024 bytes: the block's bytes scrambled (UploadScrambleTable), the rest zero
// Upload echo (answer), 8 bytes:
//   offset 0   u32 the block's offset
//   offset 4   u32 CRC-32 of all plain bytes from offset 0 to the end of this block
// Apply request (1026), 16 bytes: u32 application length, u32 CRC-32 of the prepared application,
//   u32 file package length, u32 CRC-32 of the file package.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace monitor::remoteupdate {

inline constexpr std::uint16_t XWKIP_CMD_LOGIN = 1;
inline constexpr std::uint16_t XWKIP_CMD_DATASERVER = 2;
inline constexpr std::uint16_t XWKIP_CMD_UPLOAD_APPLICATION = 1024;
inline constexpr std::uint16_t XWKIP_CMD_UPLOAD_PACKAGE = 1025;
inline constexpr std::uint16_t XWKIP_CMD_APPLY_PACKAGE = 1026;

// The data-server request that the head station answers with its serial number as decimal text.
inline constexpr char SerialRequest[] = "property_serial";
// Bytes of the serial answer that are kept; the text need not be terminated within them.
inline constexpr std::size_t SerialAnswerSize = 32;

inline constexpr std::size_t UploadHeaderSize = 8;
inline constexpr std::size_t UploadDataSize = 1024;
inline constexpr std::size_t UploadBlockSize = UploadHeaderSize + UploadDataSize; // 1032
inline constexpr std::size_t UploadEchoSize = 8;
inline constexpr std::size_t ApplyRequestSize = 16;

// Byte i of every block (i from 0 in each block) goes out as byte ^ (i + table[i % 12]), 8-bit. The
// head stations descramble with the same table.
inline constexpr std::array<std::uint8_t, 12> UploadScrambleTable {
    0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90, 0x3D, 0xA8, 0x02, 0xE7};

// The login buffer: "user:" + Base64(password) + NUL must fit.
inline constexpr std::size_t LoginPayloadSize = 256;

// The update thread's client: a small response ring (the answers are short); unsolicited frames are
// of no use here and are dropped.
inline constexpr std::size_t ResponseRingSize = 2048;
inline constexpr std::size_t IndicationRingSize = 1;
inline constexpr std::uint32_t KeepAliveTimeMs = 5000;
inline constexpr std::uint32_t KeepAliveIntervalMs = 1000;
inline constexpr int SocketBufferSize = 8192;

using std::chrono::milliseconds;
inline constexpr milliseconds StartPollInterval {10};
inline constexpr milliseconds ResponsePollInterval {10};
// Before each response poll sleeps on the update clock, the receive thread gets this long (real time)
// to hand over an answer, so a loopback answer is never missed while a test's clock runs fast.
inline constexpr milliseconds ResponseArrivalSlice {2};
inline constexpr milliseconds ResponseTimeout {10000};
inline constexpr milliseconds RestartWaitStep {100};
// One budget for both the head station going down and coming back after the apply.
inline constexpr milliseconds RestartWaitBudget {300000};
// A connect never hangs in the system's own time-out; the update thread's destruction waits for it.
inline constexpr milliseconds ConnectTimeout {10000};

// States of the update thread.
enum State : int {
    StateNotActive = 0,
    StateNotSupported = 1,
    StateWaitingForStart = 2,
    StateConnecting = 3,
    StateLoggingIn = 4,
    StateVerifying = 5,
    StateUploadingApplication = 6,
    StateUploadingPackage = 7,
    StateApplying = 8,
    StateWaitingForRestart = 9,
    StateFinished = 10,
    StateCancelled = 11,
    StateError = 12,
};

// Errors of state 12 (and the results of the restart wait).
enum Error : int {
    ErrorNone = 0,
    ErrorCancelled = 1,
    ErrorInvalidHost = 2,
    ErrorInvalidPort = 3,
    ErrorPackage = 4,
    ErrorConnect = 5,
    ErrorLogin = 6,
    ErrorSerial = 7,
    ErrorUploadApplication = 8,
    ErrorUploadPackage = 9,
    ErrorApply = 10,
    ErrorTimeout = 11,
    ErrorVerification = 12,
};

namespace text {
inline constexpr const char* NotActive = "Not active";
inline constexpr const char* NotSupported = "Not supported: Update only via USB";
inline constexpr const char* WaitingForStart = "Waiting for user to start the update";
inline constexpr const char* Connecting = "Connecting...";
inline constexpr const char* LoggingIn = "Logging in...";
inline constexpr const char* Verifying = "Verifying remote ZanDrolix";
inline constexpr const char* UploadingApplication = "Uploading application...(%u%%)";
inline constexpr const char* UploadingPackage = "Uploading package...(%u%%)";
inline constexpr const char* Applying = "Applying remote update...";
inline constexpr const char* WaitingForRestart = "Waiting for update to be applied...(%u:%02u)";
inline constexpr const char* Finished = "Finished successfully";
inline constexpr const char* Cancelled = "Cancelled by user";
inline constexpr const char* UnknownState = "Error: Unknown state %d";

inline constexpr const char* NoError = "No error";
inline constexpr const char* CancelledError = "Cancelled";
inline constexpr const char* InvalidHost = "Error: Invalid remote host %s";
inline constexpr const char* InvalidPort = "Error: Invalid remote port %u";
inline constexpr const char* PackageError = "Error in package: %s";
inline constexpr const char* ConnectError = "Error: Unable to connect to %s:%u";
inline constexpr const char* LoginError = "Error: Unable to login, admin privileges required";
inline constexpr const char* SerialError = "Error: Head Station serial number verification failed";
inline constexpr const char* UploadApplicationError = "Error: Uploading the application failed";
inline constexpr const char* UploadPackageError = "Error: Uploading the package failed";
inline constexpr const char* ApplyError = "Error: Applying the package failed";
inline constexpr const char* TimeoutError = "Timeout on remote update, please investigate this ZanDrolix";
inline constexpr const char* VerificationError = "Error: Verification of update failed, please investigate this ZanDrolix";
inline constexpr const char* UnknownError = "Error: unknown error %u";

// Reasons given to the client when the thread closes its connection.
inline constexpr const char* NewConnectionRequired = "New connection required";
inline constexpr const char* UnableToConnect = "Unable to connect";
inline constexpr const char* UnableToLogin = "Unable to login";
inline constexpr const char* UnableToVerifySerial = "Unable to verify serial";
inline constexpr const char* UnableToUploadApplication = "Unable to upload application";
inline constexpr const char* UnableToUploadPackage = "Unable to upload package";
inline constexpr const char* UnableToApply = "Unable to apply update";
inline constexpr const char* WaitingForRemoteUpdate = "Waiting for remote update";
} // namespace text

} // namespace monitor::remoteupdate
