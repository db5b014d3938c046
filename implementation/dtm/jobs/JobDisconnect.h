#pragma once
// CJobDisconnect: the device's answer to an FDT disconnect request. It has the job collector close
// the driver's DP-V1 connection ("C2Abort <cref>,0,0") and always completes the disconnect: the
// DisconnectResponse carries errorCode 000000 when the driver confirmed, 000009 when it refused or
// the pipe is broken, 000007 when it did not answer in time.
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtmbaselibrary/communication/JobDisconnectBase.h"

class CQVMAdapter;
class IDTMStatus;
class IJobCollector;

class CJobDisconnect : public CJobDisconnectBase, public IJobHandling {
public:
    // None of the pointers is owned; `container` is kept and not used.
    CJobDisconnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter,
                   IJobCollector* collector, std::int32_t remainingTicks);

    // Raises for a request that does not load, an empty reference or one of no open connection.
    void Initialize(const _bstr_t& invokeId, const _bstr_t& request);

    // IAsyncResponse
    void ExecutionSuccessful(_bstr_t& data) override;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    std::int32_t CountDownTimeoutTick() override { return --remainingTicks_; }
    void TerminateDueToTimeout() override;
    void ReleaseJob() override;
    // IJobDataAccess
    _bstr_t GetCommunicationReference() override { return CJobDisconnectBase::GetCommunicationReference(); }
    std::int32_t GetJobType() override { return JobTypeDisconnect; }

protected:
    void DoExecute(IConnection* connection) override;

private:
    // The DisconnectResponse with the error code's text (empty: "000000"); empty when it cannot be
    // written.
    _bstr_t BuildResponse(const _bstr_t& errorCode);
    void Answer(const _bstr_t& response, const char* method);

    IDTMStatus* container_;
    CQVMAdapter* adapter_;
    IJobCollector* collector_;
    std::uint8_t busAddress_ = 0;
    std::uint8_t api_ = 0;
    std::int32_t remainingTicks_;
    fdt_jobs::CollectorReference collectorReference_;
};
