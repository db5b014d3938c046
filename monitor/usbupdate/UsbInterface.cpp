#include "monitor/usbupdate/UsbInterface.h"

#include "hid/download/UsbDownloadFormat.h"

namespace monitor {

UsbInterface::UsbInterface() : handle(HID_Init())
{
    // The library waits without limit by default: a head station that stops answering would hold
    // the service thread, and the window that refuses to close while it is busy, for ever.
    if (handle)
        HID_SetTimeouts(handle, usbdownload::kReplyTimeoutMs, usbdownload::kSendTimeoutMs);
}

UsbInterface::~UsbInterface()
{
    if (handle)
        HID_DeInit(handle);
    handle = nullptr;
}

int UsbInterface::CountHeadStations()
{
    if (!handle)
        return 0;
    const int count =
        HID_GetConnectedDeviceNum(handle, usbdownload::kUpdateModeVendorId, usbdownload::kUpdateModeProductId);
    return count > 0 ? count : 0;
}

} // namespace monitor
