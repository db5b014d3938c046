#pragma once
// One head station in update mode opened on the service's library handle: download records go out
// behind report id 0 and replies come back as records. Only a device whose input and output reports
// are exactly report id plus one record is kept open.
#include "hid/download/UsbDownloadFormat.h"
#include "hid/fenstrup/Fenstrup.h"

#include <array>
#include <cstdint>

namespace monitor {

using UsbRecord = std::array<std::uint8_t, usbdownload::kRecordLength>;

class UsbDevice {
public:
    explicit UsbDevice(HID_HANDLE library);
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    bool IsOpen() const;
    // 0; -1 without device, -2 when the transfer failed.
    int SendToDevice(const UsbRecord& record);
    // 0; -1 without device, -2 when the read failed (or timed out), -3 when the report had another length.
    int ReceiveFromDevice(UsbRecord& record);

    // The 8-bit sum of bytes 0 to 62.
    static std::uint8_t RecordCheckSum(const UsbRecord& record);

private:
    HID_HANDLE handle = nullptr;
};

} // namespace monitor
