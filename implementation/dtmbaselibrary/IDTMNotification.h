#pragma once
// What the framework's workers tell the DTM base, which passes it on to the frame application's
// events. The DTM base logs a failing frame call and returns normally, so callers need not guard.
#include "platform/com/BstrT.h"

#include <cstdint>

class IDTMNotification {
public:
    virtual ~IDTMNotification() = default;
    virtual void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult) = 0;
    virtual void SignalError(const _bstr_t& errorText) = 0;
    // The DTM's functions changed (the pipe to the driver broke, for example).
    virtual void SignalFunctionChanged() = 0;
    virtual void SignalOnlineStateChanged(bool online) = 0;
    // Called from the worker thread of the progress ticker.
    virtual void SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show) = 0;
};
