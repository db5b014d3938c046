#include "hid/ulvaster/HidComm.h"

#include "hid/download/DownloadRecord.h"

#include <algorithm>
#include <vector>

namespace ulvaster {

using namespace usbdownload;

HidComm::~HidComm()
{
    HidDeInit();
}

int HidComm::HidInit()
{
    if (handle_)
        return -100;
    handle_ = HID_Init();
    if (!handle_)
        return -200;
    // The library waits without limit by default; a head station that stops answering must end
    // the update with an error instead of freezing the program.
    HID_SetTimeouts(handle_, kReplyTimeoutMs, kSendTimeoutMs);
    return 0;
}

int HidComm::HidDeInit()
{
    if (!handle_)
        return -100;
    HID_DeInit(handle_);
    handle_ = nullptr;
    return 0;
}

int HidComm::HidCountDevices()
{
    if (!handle_)
        return -100;
    return HID_GetConnectedDeviceNum(handle_, kUpdateModeVendorId, kUpdateModeProductId);
}

int HidComm::HidOpenDevice(int index)
{
    if (!handle_)
        return -100;
    return HID_Open(handle_, index, kUpdateModeVendorId, kUpdateModeProductId, kInputBuffers) == HID_OK ? 0 : -200;
}

int HidComm::HidCloseDevice()
{
    if (!handle_)
        return -100;
    return HID_Close(handle_) == HID_OK ? 0 : -200;
}

int HidComm::HidSendRecord(const Record& record)
{
    if (!handle_)
        return -100;
    const int length = HID_GetOutputReportBufferLength(handle_);
    // A device whose output report cannot carry the report id and a whole record is not a head
    // station in update mode.
    if (length < static_cast<int>(kReportLength))
        return -200;
    std::vector<std::uint8_t> report(static_cast<std::size_t>(length), 0);
    report[0] = kReportId;
    std::copy(record.begin(), record.end(), report.begin() + 1);
    return HID_SetReport_Interrupt(handle_, report.data(), length) == HID_OK ? 0 : -200;
}

int HidComm::HidReceiveRecord(Record& record)
{
    if (!handle_)
        return -100;
    const int length = HID_GetInputReportBufferLength(handle_);
    if (length < static_cast<int>(kReportLength))
        return -300;
    std::vector<std::uint8_t> report(static_cast<std::size_t>(length), 0);
    int read = 0;
    if (HID_GetReport_Interrupt(handle_, report.data(), length, 1, &read) != HID_OK)
        return -200;
    if (read != length)
        return -300;
    std::copy_n(report.begin() + 1, record.size(), record.begin());
    return 0;
}

void HidComm::RecordSumSet(Record& record)
{
    record[kCheckSumOffset] = DownloadRecord::checkSum(record);
}

int HidComm::RecordSumCheck(const Record& record)
{
    return record[kCheckSumOffset] == DownloadRecord::checkSum(record) ? 0 : -1;
}

} // namespace ulvaster
