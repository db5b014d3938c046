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

class CJobDisconnect : public fdt_jobs::CConnectionJob<CJobDisconnectBase, IJobHandling> {
public:
    // None of the pointers is owned; `container` is kept and not used.
    CJobDisconnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter,
                   IJobCollector* collector, std::int32_t remainingTicks);

    // Raises for a request that does not load, an empty reference or one of no open connection.
    void Initialize(const _bstr_t& invokeId, const _bstr_t& request);

    // IAsyncResponse (an answer with data leaves the job as it is)
    using CConnectionJob::ExecutionSuccessful;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    void TerminateDueToTimeout() override;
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
    std::uint8_t busAddress_ = 0;
    std::uint8_t api_ = 0;
};
