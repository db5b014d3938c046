#pragma once
// The object behind one HID_HANDLE: at most one open device, its report lengths and time-outs.
#include "hid/fenstrup/HidBackend.h"

#include <cstdint>
#include <memory>

namespace fenstrup {

class CHIDDevice {
public:
    explicit CHIDDevice(std::shared_ptr<HidBackend> backend);
    virtual ~CHIDDevice();

    int GetConnectedDeviceNum(std::uint16_t vendorId, std::uint16_t productId);
    int GetSerialString(int index, std::uint16_t vendorId, std::uint16_t productId, char* buffer, int bufferLength);
    int Open(int index, std::uint16_t vendorId, std::uint16_t productId, std::uint16_t inputBuffers);
    int Close();
    int IsOpened();
    int SetFeatureReport(const std::uint8_t* buffer, int length);
    int GetFeatureReport(std::uint8_t* buffer, int length);
    int SetReportInterrupt(const std::uint8_t* buffer, int length);
    int GetReportInterrupt(std::uint8_t* buffer, int bufferLength, int reportCount, int* bytesRead);
    int FlushBuffers();

    std::uint16_t InputReportLength = 0;
    std::uint16_t OutputReportLength = 0;
    std::uint16_t FeatureReportLength = 0;
    std::uint16_t MaxReportRequest = 0;
    int ReadTimeout = -1;
    int WriteTimeout = -1;

private:
    void Reset();
    // Opens the index-th device (counting only those with both ids that open); null when none.
    std::unique_ptr<HidConnection> OpenNumbered(int index, std::uint16_t vendorId, std::uint16_t productId);

    std::shared_ptr<HidBackend> backend_;
    std::unique_ptr<HidConnection> DeviceHandle;
    bool IsOpen = false;
};

} // namespace fenstrup
