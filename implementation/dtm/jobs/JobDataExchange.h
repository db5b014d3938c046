#pragma once
// CJobDataExchange: one FDT transaction on an open DP-V1 connection, a read or a write of one slot
// and index. The job collector sends "C2ReadReq" (always 254 bytes asked for) or "C2WriteReq" and
// delivers the driver's answer; the job answers the caller with a ReadResponse or WriteResponse:
// errorCode 000000 with the data read, 000009 when the driver refused, the data could not be read
// or the pipe is broken, 000007 when the driver did not answer in time. Traces go to the logger's
// communication channel.
#include "implementation/dtm/jobs/FdtJobSupport.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtmbaselibrary/communication/JobTransactionBase.h"

class CQVMAdapter;
class IJobCollector;

class CJobDataExchange : public fdt_jobs::CConnectionJob<CJobTransactionBase, IDataExchangeJobHandling> {
public:
    // Neither pointer is owned.
    CJobDataExchange(IJobEnvironment* environment, CQVMAdapter* adapter, IJobCollector* collector,
                     std::int32_t remainingTicks);
    ~CJobDataExchange() override;

    // Reads the request: its reference (in lower case), read or write, slot, index and data. Raises
    // for a request that does not load, an empty reference or one of no open connection.
    void Initialize(const _bstr_t& invokeId, const _bstr_t& request);

    // A connection closed before the job runs gets its failure answer built and posted (the
    // completion then finds nobody to hand it to).
    void Execute() override;

    // IDataExchangeJobHandling
    std::uint8_t GetSlot() override { return slot_; }
    std::uint8_t GetIndex() override { return index_; }
    _bstr_t GetByteArray() override { return data_; }
    std::uint32_t GetReadLength() const;
    // IAsyncResponse
    void ExecutionSuccessful(_bstr_t& data) override;
    void ExecutionSuccessful() override;
    void ExecutionNotSuccessful() override;
    void TerminateDueToTimeout() override;
    // IJobDataAccess
    _bstr_t GetCommunicationReference() override { return CJobTransactionBase::GetCommunicationReference(); }
    std::int32_t GetJobType() override { return jobType_; }

protected:
    void DoExecute(IConnection* connection) override;

private:
    // A ReadResponse (a WriteResponse for a write) with the code's text and no data; empty when it
    // cannot be written.
    _bstr_t BuildErrorResponse(std::uint32_t errorCode);
    void Answer(const _bstr_t& response);

    _bstr_t data_;
    std::uint8_t index_ = 0;
    std::uint8_t slot_ = 0;
    std::int32_t jobType_ = JobTypeUnknown;
};
