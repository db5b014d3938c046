#pragma once
// A small device job handler for the tests: its jobs answer at once with texts made from the
// request, or fail, or (a transaction whose request says hold="1") wait on a gate before they
// answer, so that jobs queue up behind them.
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/SchemaVersion.h"
#include "implementation/dtmbaselibrary/communication/JobHandlerBase.h"
#include "platform/win32/Event.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace dtmtest {

class EchoStatus : public IDTMStatus {
public:
    long GetState() override { return 10; }
    void SetState(long, bool, const _bstr_t&) override {}
    bool VerifyCondition(int) override { return true; }
    _bstr_t GetTag() override { return _bstr_t("EchoTag"); }
};

class EchoNotification : public IDTMNotification {
public:
    void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& scanResult) override;
    void SignalError(const _bstr_t& errorText) override;
    void SignalFunctionChanged() override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalProgress(const _bstr_t&, std::uint16_t, bool) override {}

    // "scan:<invoke id>:<result>" and "error:<text>", in order.
    std::vector<std::string> Signals();
    bool WaitForSignals(std::size_t count);

private:
    std::mutex mutex_;
    std::vector<std::string> signals_;
    win32::Event changed_{win32::Event::Reset::Auto};
};

// Jobs alive at the moment (every echo job counts itself).
extern std::atomic<int> liveEchoJobs;

class EchoJobHandler : public CJobHandlerBase {
public:
    explicit EchoJobHandler(IDTMStatus* status, IDTMNotification* notification = nullptr)
        : CJobHandlerBase(status, true), notification_(notification)
    {
    }
    ~EchoJobHandler() override { StopQueues(); }

    // The parent version connect jobs report.
    SchemaVersion parentVersion;
    // Opened to let held transactions go on; `held` is set when one waits.
    win32::Event gate{win32::Event::Reset::Manual};
    win32::Event held{win32::Event::Reset::Manual};
    // Calls of a scan job's own Cancel.
    std::atomic<int> scanCancels{0};

    using CJobHandlerBase::EnqueueJob;
    using CJobHandlerBase::PurgeConnectionJobs;

protected:
    CCommonJobBase* CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId, const _bstr_t& request,
                                     const _bstr_t& protocolId, long context) override;
    CCommonJobBase* CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long context) override;
    CCommonJobBase* CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long context) override;
    CCommonJobBase* CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long context) override;

private:
    IDTMNotification* notification_;
};

} // namespace dtmtest
