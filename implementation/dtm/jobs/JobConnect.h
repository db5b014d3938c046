#pragma once
// CJobConnect: the device's answer to an FDT connect request. It keeps the request's station address
// and API on the new connection ("busAddress", "api"), has the job collector open a DP-V1 class 2
// connection to the station ("C2Initiate") and answers the caller with a ConnectResponse: errorCode
// 000000 when the driver opened it, 000009 when the driver refused or the pipe is broken, 000007
// when the driver did not answer in time.
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtmbaselibrary/communication/JobConnectBase.h"

class CQVMAdapter;
class IDTMStatus;
class IJobCollector;
class IFdtCommunicationEvents;

class CJobConnect : public fdt_jobs::CConnectionJob<CJobConnectBase, IConnectJobHandling> {
public:
    // None of the pointers is owned; `container` is kept and not used.
    CJobConnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter, IJobCollector* collector,
                std::int32_t remainingTicks);
    ~CJobConnect() override;

    // Reads the request (bus address, API) onto the new connection. The protocol id was checked by
    // the factory. Raises for an empty invoke id, no events or a request that does not load.
    void Initialize(const _bstr_t& invokeId, const _bstr_t& request, const _bstr_t& protocolId,
                    IFdtCommunicationEvents* events);

    // IConnectJobHandling
    std::uint8_t GetBusAddress() override { return busAddress_; }
    // IAsyncResponse (an answer with data leaves the job as it is)
    using CConnectionJob::ExecutionSuccessful;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    void TerminateDueToTimeout() override;
    // IJobDataAccess
    _bstr_t GetCommunicationReference() override { return communicationReference_; }
    std::int32_t GetJobType() override { return JobTypeConnect; }

protected:
    void DoExecute(SchemaVersion& parentVersion) override;

private:
    // The ConnectResponse of the new connection with the error code's text (empty: "000000").
    _bstr_t BuildResponse(const _bstr_t& errorCode);
    // The same with a failure code; empty when even that cannot be written.
    _bstr_t BuildErrorResponse(std::uint32_t errorCode);
    // Posts the answer and gives back the collector's reference.
    void Answer(bool success, const _bstr_t& response, const char* method);

    IDTMStatus* container_;
    std::uint8_t busAddress_ = 0;
    _bstr_t communicationReference_;
};
