#pragma once
// What the DTM's parts tell the frame application: the DTM base passes each call to the frame's
// events, logs a failing frame call and returns normally, so callers need not guard. Two requests
// answer whether the frame accepted them.
//
// The defaults do nothing, for holders and test fakes that need only part of it; the DTM base
// overrides all.
#include "platform/com/BstrT.h"

#include <cstdint>

class IDTMNotification {
public:
    virtual ~IDTMNotification() = default;
    virtual void SignalParameterChanged() {}
    virtual bool SignalSaveRequest() { return false; }
    // The DTM's functions changed (the pipe to the driver broke, for example).
    virtual void SignalFunctionChanged() = 0;
    virtual void SignalFunctionFinished(const _bstr_t& /*invokeId*/, bool /*success*/) {}
    // A user-interface control of that invoke id was closed.
    virtual void SignalApplicationClosed(const _bstr_t& /*invokeId*/) {}
    virtual void SignalPreparedToRelease() {}
    virtual void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult) = 0;
    virtual void SignalError(const _bstr_t& errorText) = 0;
    virtual void SignalOnlineStateChanged(bool online) = 0;
    virtual void SignalPreparedToReleaseCommunication() {}
    // Called from the worker thread of the progress ticker.
    virtual void SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show) = 0;
    virtual void SignalUploadFinished(const _bstr_t& /*invokeId*/, bool /*success*/) {}
    virtual void SignalDownloadFinished(const _bstr_t& /*invokeId*/, bool /*success*/) {}
    virtual void SignalPrint(long /*functionId*/, bool /*checkPrintable*/) {}
    // start true begins an audit-trail transaction, false ends it.
    virtual bool SignalAuditTrailTransaction(bool /*start*/) { return false; }
    virtual void SignalAuditTrailEvent(const _bstr_t& /*auditTrail*/) {}
    // The frame's private extension events; the second text also goes to an open view control.
    virtual void SignalExtensionEvent1(const _bstr_t& /*first*/, const _bstr_t& /*second*/) {}
    virtual void SignalExtensionEvent4(const _bstr_t& /*first*/, const _bstr_t& /*second*/) {}
    virtual void SignalExtensionEvent3(const _bstr_t& /*first*/, const _bstr_t& /*second*/) {}
};
