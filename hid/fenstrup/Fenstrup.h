#ifndef HID_FENSTRUP_FENSTRUP_H
#define HID_FENSTRUP_FENSTRUP_H
/* Fenstrup: access to HID devices by vendor and product id, one device per handle.
 * Every function answers with one of the codes below; none blocks longer than its handle's
 * time-outs (which are infinite, -1, until HID_SetTimeouts bounds them). */
#include "hid/fenstrup/FenstrupApi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* HID_HANDLE;

enum {
    HID_OK = 0,
    HID_ERR_NULL_HANDLE = -1,
    HID_ERR_NO_DEVICE = -101,       /* no matching device at that index */
    HID_ERR_NOT_OPEN = -102,        /* the handle has no open device */
    HID_ERR_ALREADY_OPEN = -103,    /* the handle has a device open already */
    HID_ERR_TIMEOUT = -104,         /* a report read or write timed out */
    HID_ERR_TRANSFER = -105,        /* the read, write or feature transfer failed */
    HID_ERR_INVALID_HANDLE = -106,  /* close requested but the device handle was not valid */
    HID_ERR_LENGTH = -107           /* buffer length or report count does not fit the device */
};

FENSTRUP_API HID_HANDLE HID_Init(void);
FENSTRUP_API int HID_DeInit(HID_HANDLE handle);
FENSTRUP_API int HID_GetConnectedDeviceNum(HID_HANDLE handle, unsigned short vendorId, unsigned short productId);
FENSTRUP_API int HID_GetSerialString(HID_HANDLE handle, int index, unsigned short vendorId, unsigned short productId,
    char* buffer, int bufferLength);
FENSTRUP_API int HID_Open(HID_HANDLE handle, int index, unsigned short vendorId, unsigned short productId,
    unsigned short inputBuffers);
FENSTRUP_API int HID_Close(HID_HANDLE handle);
FENSTRUP_API int HID_IsOpened(HID_HANDLE handle);
FENSTRUP_API int HID_SetFeatureReport(HID_HANDLE handle, const unsigned char* buffer, int length);
FENSTRUP_API int HID_GetFeatureReport(HID_HANDLE handle, unsigned char* buffer, int length);
FENSTRUP_API int HID_SetReport_Interrupt(HID_HANDLE handle, const unsigned char* buffer, int length);
FENSTRUP_API int HID_GetReport_Interrupt(HID_HANDLE handle, unsigned char* buffer, int bufferLength, int reportCount,
    int* bytesRead);
FENSTRUP_API int HID_GetInputReportBufferLength(HID_HANDLE handle);
FENSTRUP_API int HID_GetOutputReportBufferLength(HID_HANDLE handle);
FENSTRUP_API int HID_GetFeatureReportBufferLength(HID_HANDLE handle);
FENSTRUP_API int HID_GetMaxReportRequest(HID_HANDLE handle);
FENSTRUP_API int HID_FlushBuffers(HID_HANDLE handle);
FENSTRUP_API int HID_GetTimeouts(HID_HANDLE handle, int* readTimeout, int* writeTimeout);
FENSTRUP_API int HID_SetTimeouts(HID_HANDLE handle, int readTimeout, int writeTimeout);

#ifdef __cplusplus
}
#endif

#endif
