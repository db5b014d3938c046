/*
 * Borrows the library handle, opens the head station on it and moves records as interrupt reports,
 * adding the report id on sending and dropping it on receipt. The member is set only after the
 * length checks, so a null handle stands for any failed opening. Closing ends the device
 * connection alone; UsbInterface still owns the library handle and must outlive this object.
 */
#include "monitor/usbupdate/UsbDevice.h"

#include "hid/download/DownloadRecord.h"

#include <algorithm>

namespace monitor {

using namespace usbdownload;

UsbDevice::UsbDevice(HID_HANDLE library)
{
    if (!library || HID_Open(library, 0, kUpdateModeVendorId, kUpdateModeProductId, kInputBuffers) != HID_OK)
        return;
    // A device with other report lengths is no head station in update mode, and its reports would not
    // fit the record buffers.
    if (HID_GetOutputReportBufferLength(library) != static_cast<int>(kReportLength) ||
        HID_GetInputReportBufferLength(library) != static_cast<int>(kReportLength)) {
        HID_Close(library);
        return;
    }
    handle = library;
}

UsbDevice::~UsbDevice()
{
    if (handle)
        HID_Close(handle);
}

bool UsbDevice::IsOpen() const { return handle && HID_IsOpened(handle) == 1; }

int UsbDevice::SendToDevice(const UsbRecord& record)
{
    if (!handle)
        return -1;
    std::array<std::uint8_t, kReportLength> report{};
    report[0] = kReportId;
    std::copy(record.begin(), record.end(), report.begin() + 1);
    return HID_SetReport_Interrupt(handle, report.data(), static_cast<int>(report.size())) == HID_OK ? 0 : -2;
}

int UsbDevice::ReceiveFromDevice(UsbRecord& record)
{
    if (!handle)
        return -1;
    std::array<std::uint8_t, kReportLength> report{};
    int read = 0;
    if (HID_GetReport_Interrupt(handle, report.data(), static_cast<int>(report.size()), 1, &read) != HID_OK)
        return -2;
    if (read != static_cast<int>(kReportLength))
        return -3;
    // Copied only after both checks, so on a failure the caller's record keeps its old bytes.
    std::copy(report.begin() + 1, report.end(), record.begin());
    return 0;
}

std::uint8_t UsbDevice::RecordCheckSum(const UsbRecord& record) { return DownloadRecord::checkSum(record); }

} // namespace monitor
