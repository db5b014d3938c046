#pragma once
// The pipe command and answer jobs: each carries the values of one command or answer onto the
// worker thread and makes exactly one call there, a sender of the pipe adapter (command jobs) or an
// answer handler of the job collector (answer jobs). One template; the classes differ only in their
// target operation and values.
#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/jobs/JobCollector.h"
#include "implementation/dtm/jobs/WorkerJobBase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

// Target: the adapter or the collector. Call: a member of the target, or a function taking the target
// first, called with the stored values in their order (texts by reference: an answer job's data text
// goes on to the device job, which may rewrite it).
template <class Target, auto Call, class... Values>
class CCallJob : public CWorkerJobBase {
public:
    CCallJob(IJobEnvironment* environment, Target* target) : CWorkerJobBase(environment), target_(target) {}

    void Initialize(Values... values) { values_ = std::tuple<Values...>(std::move(values)...); }

protected:
    void Run() override
    {
        std::apply([this](Values&... values) { std::invoke(Call, *target_, values...); }, values_);
    }

private:
    Target* target_;
    std::tuple<Values...> values_{};
};

namespace pipe_jobs {

// "C2Initiate <user reference>,<station>" while the sender takes the station first; the extra text
// is kept and not used.
void SendC2Initiate(CQVMAdapter& adapter, std::uint16_t userReference, std::uint8_t stationAddress, const _bstr_t&);
// The named form when a name is given, else the positional form.
void SendGetPrmScanResults(CQVMAdapter& adapter, std::uint32_t stationAddress, std::uint32_t position,
                           const _bstr_t& entryName);
// The lock type is stored as a number; its low byte is the lock flag.
void SendSetSlaveAddress(CQVMAdapter& adapter, std::uint32_t oldAddress, std::uint32_t newAddress,
                         std::uint32_t lockType);
// The read and write jobs log as they run.
void SendC2ReadReq(CQVMAdapter& adapter, std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                   std::uint32_t length);
void SendC2WriteReq(CQVMAdapter& adapter, std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                    std::uint32_t length, const _bstr_t& data);

// Construction, set-up and end of the read and write jobs are logged as well.
struct Logged {
    const char* component;
    const char* file;
    const char* created;
    const char* initialize;
    const char* deleted;
};
void LogJobEvent(const Logged& texts, const char* method, const char* message);

} // namespace pipe_jobs

// A command job that logs its construction, set-up and end.
template <const pipe_jobs::Logged& Texts, auto Call, class... Values>
class CLoggedCallJob final : public CCallJob<CQVMAdapter, Call, Values...> {
    using Base = CCallJob<CQVMAdapter, Call, Values...>;

public:
    CLoggedCallJob(IJobEnvironment* environment, CQVMAdapter* adapter) : Base(environment, adapter)
    {
        pipe_jobs::LogJobEvent(Texts, "Constructor", Texts.created);
    }
    ~CLoggedCallJob() override { pipe_jobs::LogJobEvent(Texts, "Destructor", Texts.deleted); }
    void Initialize(Values... values)
    {
        pipe_jobs::LogJobEvent(Texts, "Initialize", Texts.initialize);
        Base::Initialize(std::move(values)...);
    }
};

namespace pipe_jobs {
extern const Logged ReadReqTexts;
extern const Logged WriteReqTexts;
} // namespace pipe_jobs

// ---- Command jobs (target: the adapter's sender).
using CJobGetQvmVersion = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetQvmVersion>;
using CJobSetClientRole = CCallJob<CQVMAdapter, &CQVMAdapter::SendSetClientRole>;
using CJobGetInterfaceList = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetInterfaceList>;
using CJobSetInterface = CCallJob<CQVMAdapter, &CQVMAdapter::SendSetInterface, _bstr_t>;
using CJobGetPrmBusPrm = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetPrmBusPrm, _bstr_t>;
using CJobGetPrmChkBusPrm = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetPrmChkBusPrm, _bstr_t>;
using CJobGetPrmDefBusPrm = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetPrmDefBusPrm, std::uint32_t, _bstr_t>;
using CJobGetPrmScanResults =
    CCallJob<CQVMAdapter, &pipe_jobs::SendGetPrmScanResults, std::uint32_t, std::uint32_t, _bstr_t>;
using CJobSetPrmBusPrm = CCallJob<CQVMAdapter, &CQVMAdapter::SendSetPrmBusPrm, _bstr_t, _bstr_t>;
using CJobSetPrmChkBusPrm = CCallJob<CQVMAdapter, &CQVMAdapter::SendSetPrmChkBusPrm, _bstr_t, _bstr_t>;
using CJobCheckBusParams = CCallJob<CQVMAdapter, &CQVMAdapter::SendCheckBusPrms>;
using CJobAutoDetectBusPrms = CCallJob<CQVMAdapter, &CQVMAdapter::SendAutoDetectBusPrms>;
using CJobAbortAutoDetectBusPrms = CCallJob<CQVMAdapter, &CQVMAdapter::SendAbortAutoDetectBusPrms>;
using CJobShowForm = CCallJob<CQVMAdapter, &CQVMAdapter::SendShow, _bstr_t>;
using CJobQvmConnect = CCallJob<CQVMAdapter, &CQVMAdapter::SendConnect>;
using CJobQvmDisconnect = CCallJob<CQVMAdapter, &CQVMAdapter::SendDisconnect>;
using CJobC2Initiate = CCallJob<CQVMAdapter, &pipe_jobs::SendC2Initiate, std::uint16_t, std::uint8_t, _bstr_t>;
using CJobC2ReadReq = CLoggedCallJob<pipe_jobs::ReadReqTexts, &pipe_jobs::SendC2ReadReq, std::uint16_t, std::uint8_t,
                                     std::uint8_t, std::uint32_t>;
using CJobC2WriteReq = CLoggedCallJob<pipe_jobs::WriteReqTexts, &pipe_jobs::SendC2WriteReq, std::uint16_t,
                                      std::uint8_t, std::uint8_t, std::uint32_t, _bstr_t>;
using CJobC2Abort = CCallJob<CQVMAdapter, &CQVMAdapter::SendC2Abort, std::uint16_t, std::uint8_t, std::uint8_t>;
using CJobGetLiveList = CCallJob<CQVMAdapter, &CQVMAdapter::SendGetLiveList>;
using CJobScanSlave = CCallJob<CQVMAdapter, &CQVMAdapter::SendScanSlave, std::uint32_t, std::uint8_t>;
using CJobSetSlaveAddress =
    CCallJob<CQVMAdapter, &pipe_jobs::SendSetSlaveAddress, std::uint32_t, std::uint32_t, std::uint32_t>;

// ---- Answer jobs (target: the collector's answer handler).
using CJobC2InitiateCref =
    CCallJob<CJobCollector, &CJobCollector::HandleC2InitiateCref, std::uint8_t, std::uint16_t, std::uint16_t>;
using CJobC2InitiatePlus = CCallJob<CJobCollector, &CJobCollector::HandleC2InititatePlus, std::uint16_t>;
using CJobC2InitiateMinus = CCallJob<CJobCollector, &CJobCollector::HandleC2InititateMinus, std::uint16_t>;
using CJobC2ReadReqPlus = CCallJob<CJobCollector, &CJobCollector::HandleC2ReadReqPlus, std::uint16_t, std::uint8_t,
                                   std::uint8_t, std::uint32_t, _bstr_t>;
using CJobC2ReadReqMinus = CCallJob<CJobCollector, &CJobCollector::HandleC2ReadReqMinus, std::uint16_t>;
using CJobC2WriteReqPlus = CCallJob<CJobCollector, &CJobCollector::HandleC2WriteReqPlus, std::uint16_t, std::uint8_t,
                                    std::uint8_t, std::uint32_t>;
using CJobC2WriteReqMinus = CCallJob<CJobCollector, &CJobCollector::HandleC2WriteReqMinus, std::uint16_t>;
using CJobC2AbortResponse = CCallJob<CJobCollector, &CJobCollector::HandleC2Abort, std::uint16_t>;
using CJobGetLiveListResponse = CCallJob<CJobCollector, &CJobCollector::HandleGetLiveListResponse, _bstr_t, bool>;
using CJobScanSlaveResponse =
    CCallJob<CJobCollector, &CJobCollector::HandleScanSlaveResponse, bool, std::optional<std::uint8_t>>;
using CJobGetPrmScanResultsResponse = CCallJob<CJobCollector, &CJobCollector::HandleGetPrmScanResultsResponse,
                                               _bstr_t, bool, std::optional<std::uint8_t>>;
