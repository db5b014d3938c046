#pragma once
// The updater's USB layer over one Fenstrup handle: head stations in update mode are counted,
// opened and sent download records; replies come back as records. Results: 0, -100 without a
// handle (or with one already, for HidInit), -200 when the library call fails, -300 when a reply
// has not the length of a whole record.
#include "hid/download/UsbDownloadFormat.h"
#include "hid/fenstrup/Fenstrup.h"

#include <array>
#include <cstdint>

namespace ulvaster {

using Record = std::array<std::uint8_t, usbdownload::kRecordLength>;

class HidComm {
public:
    HidComm() = default;
    ~HidComm();
    HidComm(const HidComm&) = delete;
    HidComm& operator=(const HidComm&) = delete;

    int HidInit();
    int HidDeInit();
    int HidCountDevices();
    int HidOpenDevice(int index);
    int HidCloseDevice();
    int HidSendRecord(const Record& record);
    int HidReceiveRecord(Record& record);

    // Byte 63 is the 8-bit sum of bytes 0 to 62.
    static void RecordSumSet(Record& record);
    static int RecordSumCheck(const Record& record);

private:
    HID_HANDLE handle_ = nullptr;
};

} // namespace ulvaster
