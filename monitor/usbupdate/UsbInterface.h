#pragma once
// The HID access library's handle of the USB update service, with the reply and send time-outs set,
// and its one question: how many head stations in update mode are attached.
#include "hid/fenstrup/Fenstrup.h"

namespace monitor {

class UsbInterface {
public:
    UsbInterface();
    ~UsbInterface();
    UsbInterface(const UsbInterface&) = delete;
    UsbInterface& operator=(const UsbInterface&) = delete;

    // The count when above 0, else 0 (also without a handle).
    int CountHeadStations();
    HID_HANDLE Handle() const { return handle; }

private:
    HID_HANDLE handle = nullptr;
};

} // namespace monitor
