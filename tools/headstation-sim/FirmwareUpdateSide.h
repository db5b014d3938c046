#pragma once
// The firmware update side of a simulated head station over XWKIP, attached to an XwkipServer like
// the PROFIBUS master: the serial number request (2, "property_serial"), the application and file
// package blocks (1024, 1025: 1032-byte blocks, descrambled and echoed with offset and running
// CRC-32), and the apply request (1026) checked against what arrived. Login stays with the station
// (its user and password are the administrator's); blocks and apply are refused to a connection that
// has not logged in. Tests script faults and read back the bytes received.
#include "tools/headstation-sim/RequestRecord.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace headstation {

inline constexpr std::uint16_t kCmdUpdateDataServer = 2;
inline constexpr std::uint16_t kCmdUploadApplication = 1024;
inline constexpr std::uint16_t kCmdUploadPackage = 1025;
inline constexpr std::uint16_t kCmdApplyPackage = 1026;
// Result codes of the update side's answers.
inline constexpr std::uint8_t kUpdateNotLoggedIn = 1;
inline constexpr std::uint8_t kUpdateBadRequest = 2;
inline constexpr std::uint8_t kUpdateMismatch = 4;

// The apply request as it arrived, with the data received before it.
struct AppliedUpdate {
    std::uint32_t applicationLength = 0;
    std::uint32_t applicationCrc = 0;
    std::uint32_t filePackageLength = 0;
    std::uint32_t filePackageCrc = 0;
    std::vector<std::uint8_t> application; // plain bytes as received
    std::vector<std::uint8_t> filePackage;
    bool accepted = false; // lengths and CRCs matched what arrived
};

struct UploadBlockSeen {
    std::uint16_t command = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::size_t requestSize = 0;
};

// Faults of the block echo, kept until changed.
enum class EchoFault {
    None,
    ScrambledCrc, // the CRC runs over the bytes as they came, not descrambled
    WrongOffset,  // the echoed offset is one too high
    Short,        // only 4 bytes
};

class FirmwareUpdateSide {
public:
    struct Options {
        std::uint32_t serialNumber = 1000;
        bool loginRequired = true;
    };

    FirmwareUpdateSide(XwkipServer& station, Options options);
    explicit FirmwareUpdateSide(XwkipServer& station);

    // The payload that answers "property_serial" from now on (default: the serial number in decimal
    // and a NUL).
    void setSerialAnswer(std::vector<std::uint8_t> payload);
    // The next answer to command carries this result code (and no payload).
    void failNext(std::uint16_t command, std::uint8_t resultCode);
    // The next request of command gets no answer.
    void silenceNext(std::uint16_t command);
    void setEchoFault(EchoFault fault);
    // Called on the station's thread after an apply request was checked (before it is answered).
    void setApplyHandler(std::function<void(const AppliedUpdate&)> handler);

    // The block requests as they arrived (refused and unanswered ones too), as far as the record kept them.
    std::vector<UploadBlockSeen> blocks() const;
    // The record behind blocks(): its limit, its switch, how many blocks it did not keep.
    RequestRecord<UploadBlockSeen>& blockRecord();
    std::optional<AppliedUpdate> lastApply() const;
    // Apply requests received, answered or not.
    std::size_t applyCount() const;
    std::size_t serialRequests() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace headstation
