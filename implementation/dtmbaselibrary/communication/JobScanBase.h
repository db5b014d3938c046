#pragma once
// The base of topology and channel scan jobs. A scan reports its result through the DTM's
// notification interface, never through a connection. The scan that is executing is the process's
// active scan, which the frame may cancel by its invoke id.
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"

#include <memory>
#include <vector>

class IDTMNotification;

struct AddressRange {
    virtual ~AddressRange() = default;
    _bstr_t begin;
    _bstr_t end;
};

class CJobScanBase : public CCommonJobBase {
public:
    enum ScanMode : long { ScanModeNone = 0, ScanModeAllAddresses = 1, ScanModeOpenGui = 2 };

    CJobScanBase(IJobEnvironment* environment, IDTMNotification* notification);
    // A scan that goes is no longer the active scan: it leaves the slot when its last reference
    // goes, before any of its destructors runs (a cancel meanwhile would call into a half-destroyed
    // scan), and at the latest here.
    ~CJobScanBase() override;

    // 551 for an empty invoke id; parses the scan request (the loader's error for one that does
    // not load).
    void InitializeBase(const _bstr_t& invokeId, const _bstr_t& scanRequest, bool cancellable);

    void Execute() override;
    void Complete() override;
    void BelongsToConnection(const _bstr_t& communicationReference, bool& belongs) override;

    virtual bool IsCancellable();
    virtual bool IsCancelled();
    virtual void Cancel();

    // Cancels the active scan when it is cancellable and has this invoke id.
    static bool CancelActiveScan(const _bstr_t& invokeId);

    long GetScanMode() const { return scanMode_; }
    _bstr_t GetBusCategory() const { return busCategory_; }
    const std::vector<std::unique_ptr<AddressRange>>& GetAddressRanges() const { return ranges_; }
    _bstr_t GetInvokeId() const { return invokeId_; }

protected:
    // The device's scan; it ends with PostScanResult (perhaps later, from another thread) or throws.
    virtual void DoExecute() = 0;
    // No longer the active scan; a cancelled scan posts nothing.
    void PostScanResult(const _bstr_t& result);
    // No longer the active scan, without a result (a scan that answers nobody through the frame).
    void ClearActiveScan();
    IDTMNotification* GetNotification() const { return notification_; }
    void LastReferenceGone() override;

private:
    void parseScanRequest(const _bstr_t& scanRequest);

    bool cancellable_ = false;
    bool cancelled_ = false;
    _bstr_t invokeId_;
    _bstr_t result_;
    IDTMNotification* notification_;
    long scanMode_ = ScanModeNone;
    std::vector<std::unique_ptr<AddressRange>> ranges_;
    _bstr_t busCategory_;
    bool initialized_ = false;
};
