#pragma once
// A head station in firmware-update mode, as seen over USB: it takes download records in 65-byte
// output reports (report id 0, then the 64-byte record), collects the application and the file
// package, and answers the end of each transfer, the program and the go command with a record
// whose byte 2 acknowledges. It keeps what it received for inspection.
#include "hid/fenstrup/FenstrupApi.h"
#include "hid/fenstrup/HidBackend.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fenstrup {

class FENSTRUP_API SimulatedHeadStation {
public:
    static constexpr std::uint16_t kVendorId = 0x2F4A;
    static constexpr std::uint16_t kProductId = 0x5D01;
    static constexpr std::size_t kReportLength = 65;
    using Report = std::array<std::uint8_t, kReportLength>;

    // How the station misbehaves at the reply to one command (for a transfer: at its end record):
    // it refuses the command, or it carries it out and its reply is damaged or lost on the way.
    enum class ReplyFault { None, Negative, BadCheckSum, Silent };

    explicit SimulatedHeadStation(int number);

    std::string path() const;
    std::wstring serialNumber() const;
    HidReportLengths reportLengths() const { return {kReportLength, kReportLength, 0}; }

    void setReplyFault(std::uint8_t command, ReplyFault fault);
    // Where the received application and file package are written when the station is started.
    void setReceivedFolder(std::string folder);

    // The USB side: an output report from the PC, and the next input report for it.
    void receiveReport(std::span<const std::uint8_t> report);
    std::optional<Report> nextReport();

    // A started station leaves update mode and so vanishes from the bus.
    bool inUpdateMode() const;

    std::vector<std::uint8_t> programmedApplication() const;
    std::vector<std::uint8_t> flashedFilePackage() const;
    std::optional<std::uint32_t> imageAddress() const;
    // The commands answered with an acknowledgement that reached the PC intact, in order.
    std::vector<std::uint8_t> acknowledged() const;
    // What the station found wrong in the records it got.
    std::vector<std::string> protocolErrors() const;
    // Every output report that reached the station, good or not.
    std::size_t reportsReceived() const;

private:
    struct Transfer {
        std::vector<std::uint8_t> data;
        std::uint16_t blocks = 0;
        bool damaged = false;
    };

    void handleRecord(std::span<const std::uint8_t, 64> record);
    void handleTransferRecord(std::span<const std::uint8_t, 64> record, Transfer& transfer, std::size_t limit,
        bool recordGood);
    void reply(std::span<const std::uint8_t, 64> request, bool good);
    bool refuses(std::uint8_t command) const;
    void fault(std::string text);
    void writeReceived() const;

    mutable std::mutex mutex_;
    int number_;
    std::map<std::uint8_t, ReplyFault> faults_;
    std::string receivedFolder_;
    std::deque<Report> input_;
    Transfer application_;
    Transfer filePackage_;
    std::optional<std::vector<std::uint8_t>> applicationInRam_;
    std::vector<std::uint8_t> programmed_;
    std::vector<std::uint8_t> flashed_;
    std::optional<std::uint32_t> imageAddress_;
    std::vector<std::uint8_t> acknowledged_;
    std::vector<std::string> errors_;
    std::size_t reportsReceived_ = 0;
    bool started_ = false;
};

} // namespace fenstrup
