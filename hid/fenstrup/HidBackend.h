#pragma once
// The devices behind the HID_* functions: the machine's HID devices through hidapi, or a simulated
// bus. A backend lists HID interfaces and opens one; a connection moves whole reports, report id
// first, as the HID_* callers expect them.
#include "hid/fenstrup/FenstrupApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fenstrup {

struct HidInterfaceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Report lengths in bytes, the report id byte included; 0 when the device has no such report.
struct HidReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    std::uint16_t feature = 0;
};

enum class TransferStatus { Ok, TimedOut, Failed };

// The longest serial number text a device reports, its terminating zero included.
constexpr std::size_t kSerialCharacters = 512;

class FENSTRUP_API HidConnection {
public:
    virtual ~HidConnection() = default;
    virtual std::optional<HidReportLengths> reportLengths() = 0;
    virtual std::optional<std::wstring> serialNumber() = 0;
    // One output report, report id first. timeoutMs -1 waits without limit.
    virtual TransferStatus write(std::span<const std::uint8_t> report, int timeoutMs) = 0;
    // reportCount input reports of reportLength bytes each, report id first, into buffer; bytesRead
    // counts what arrived. timeoutMs -1 waits without limit.
    virtual TransferStatus read(std::span<std::uint8_t> buffer, std::size_t reportLength, std::size_t reportCount,
        int timeoutMs, std::size_t& bytesRead) = 0;
    virtual bool setFeature(std::span<const std::uint8_t> report) = 0;
    virtual bool getFeature(std::span<std::uint8_t> report) = 0;
    virtual bool flushInput() = 0;
};

class FENSTRUP_API HidBackend {
public:
    virtual ~HidBackend() = default;
    // The present HID interfaces in a stable order.
    virtual std::vector<HidInterfaceInfo> interfaces() = 0;
    // Null when the interface cannot be opened (gone, no access, or held by another program).
    virtual std::unique_ptr<HidConnection> open(const std::string& path) = 0;
};

} // namespace fenstrup
