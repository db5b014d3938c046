// The C face of the library: each function checks the handle and forwards to its CHIDDevice.
#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/Fenstrup.h"
#include "hid/fenstrup/HIDDevice.h"

#include <new>

using fenstrup::CHIDDevice;

namespace {

// The handle is the CHIDDevice pointer itself, so null is the only bad value that can be
// recognised. A handle must not be used again after HID_DeInit has deleted its object.
CHIDDevice* device(HID_HANDLE handle) { return static_cast<CHIDDevice*>(handle); }

} // namespace

extern "C" {

HID_HANDLE HID_Init(void)
{
    try {
        // The backend is fixed here for the life of the handle; a BackendOverride made or ended
        // later does not change it.
        return new CHIDDevice(fenstrup::currentBackend());
    } catch (...) {
        // Exceptions must not cross into C callers, so a failed allocation or backend start
        // becomes a null handle.
        return nullptr;
    }
}

int HID_DeInit(HID_HANDLE handle)
{
    if (!handle)
        return HID_ERR_NULL_HANDLE;
    CHIDDevice* d = device(handle);
    if (d->IsOpened())
        d->Close();
    // The result of Close is not passed on: a non-null handle is gone after this and the answer is
    // HID_OK.
    delete d;
    return HID_OK;
}

int HID_GetConnectedDeviceNum(HID_HANDLE handle, unsigned short vendorId, unsigned short productId)
{
    return handle ? device(handle)->GetConnectedDeviceNum(vendorId, productId) : HID_ERR_NULL_HANDLE;
}

int HID_GetSerialString(HID_HANDLE handle, int index, unsigned short vendorId, unsigned short productId, char* buffer,
    int bufferLength)
{
    return handle ? device(handle)->GetSerialString(index, vendorId, productId, buffer, bufferLength) : HID_ERR_NULL_HANDLE;
}

int HID_Open(HID_HANDLE handle, int index, unsigned short vendorId, unsigned short productId, unsigned short inputBuffers)
{
    // The index counts from 0 among the matching devices that can be opened.
    return handle ? device(handle)->Open(index, vendorId, productId, inputBuffers) : HID_ERR_NULL_HANDLE;
}

int HID_Close(HID_HANDLE handle) { return handle ? device(handle)->Close() : HID_ERR_NULL_HANDLE; }

// There are three answers, 1, 0 and -1 for a null handle, so callers should compare with 1 instead
// of testing for non-zero.
int HID_IsOpened(HID_HANDLE handle) { return handle ? device(handle)->IsOpened() : HID_ERR_NULL_HANDLE; }

int HID_SetFeatureReport(HID_HANDLE handle, const unsigned char* buffer, int length)
{
    return handle ? device(handle)->SetFeatureReport(buffer, length) : HID_ERR_NULL_HANDLE;
}

int HID_GetFeatureReport(HID_HANDLE handle, unsigned char* buffer, int length)
{
    return handle ? device(handle)->GetFeatureReport(buffer, length) : HID_ERR_NULL_HANDLE;
}

int HID_SetReport_Interrupt(HID_HANDLE handle, const unsigned char* buffer, int length)
{
    return handle ? device(handle)->SetReportInterrupt(buffer, length) : HID_ERR_NULL_HANDLE;
}

int HID_GetReport_Interrupt(HID_HANDLE handle, unsigned char* buffer, int bufferLength, int reportCount, int* bytesRead)
{
    return handle ? device(handle)->GetReportInterrupt(buffer, bufferLength, reportCount, bytesRead) : HID_ERR_NULL_HANDLE;
}

int HID_GetInputReportBufferLength(HID_HANDLE handle)
{
    // The length is 0 while no device is open, and also when the device's report lengths could not
    // be determined.
    return handle ? static_cast<int>(device(handle)->InputReportLength) : static_cast<int>(HID_ERR_NULL_HANDLE);
}

int HID_GetOutputReportBufferLength(HID_HANDLE handle)
{
    return handle ? static_cast<int>(device(handle)->OutputReportLength) : static_cast<int>(HID_ERR_NULL_HANDLE);
}

int HID_GetFeatureReportBufferLength(HID_HANDLE handle)
{
    return handle ? static_cast<int>(device(handle)->FeatureReportLength) : static_cast<int>(HID_ERR_NULL_HANDLE);
}

int HID_GetMaxReportRequest(HID_HANDLE handle)
{
    if (!handle)
        return HID_ERR_NULL_HANDLE;
    const int max = device(handle)->MaxReportRequest;
    return max != 0 ? max : 32;
}

// Success is 1 here, not HID_OK; 0 means that no device is open or the flush failed.
int HID_FlushBuffers(HID_HANDLE handle) { return handle ? device(handle)->FlushBuffers() : HID_ERR_NULL_HANDLE; }

int HID_GetTimeouts(HID_HANDLE handle, int* readTimeout, int* writeTimeout)
{
    if (!handle)
        return HID_ERR_NULL_HANDLE;
    // Either pointer may be null when the caller wants only one of the values.
    if (readTimeout)
        *readTimeout = device(handle)->ReadTimeout;
    if (writeTimeout)
        *writeTimeout = device(handle)->WriteTimeout;
    return HID_OK;
}

int HID_SetTimeouts(HID_HANDLE handle, int readTimeout, int writeTimeout)
{
    if (!handle)
        return HID_ERR_NULL_HANDLE;
    // The time-outs belong to the handle and not to the open device, so they can be set before
    // HID_Open and stay in force after HID_Close.
    device(handle)->ReadTimeout = readTimeout;
    device(handle)->WriteTimeout = writeTimeout;
    return HID_OK;
}

} // extern "C"
