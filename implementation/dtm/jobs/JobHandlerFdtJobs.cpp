// The device's FDT jobs as the job handler makes them for the framework's request entry points, and
// the live-list scan job. Each factory traces the request document; the jobs receive the collector,
// the adapter and their tick count (connect, disconnect, data exchange, scan).
#include "implementation/dtm/jobs/JobHandler.h"

#include "implementation/dtm/device/ConfigurationModel.h"
#include "implementation/dtm/jobs/JobConnect.h"
#include "implementation/dtm/jobs/JobDataExchange.h"
#include "implementation/dtm/jobs/JobDisconnect.h"
#include "implementation/dtm/jobs/JobScan.h"
#include "implementation/dtm/jobs/JobScanLiveList.h"
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

// Writes one trace entry under the given method name. The factories also pass it fixed progress
// texts, so the second argument can be any text meant for the log.
void TraceRequest(const char* method, const _bstr_t& request)
{
    jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent, HANDLER_SITE(method), request);
}

} // namespace

// The protocol is checked before a job exists, so a refused request leaves no job to undo. As with
// the other factories, the caller gets the reference the RefPtr held and has to release it; the
// long argument is not read.
CCommonJobBase* CJobHandler::CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId,
                                              const _bstr_t& request, const _bstr_t& protocolId, long)
{
    // The reference the entry point took for this factory goes with the call.
    const auto held = com::ComPtr<IFdtCommunicationEvents>::attach(events);
    TraceRequest("CJobHandler::CreateConnectJob", request);
    // The characters are compared exactly: the same identifier in another letter case or with
    // blanks around it is refused.
    if (protocolId.view() != std::u16string_view(JobsTexts::ProfibusDpV1ProtocolId)) {
        throw CBaseException(FormatLocation(HANDLER_SITE("CJobHandler::CreateConnectJob")),
                             _bstr_t(JobsTexts::InvalidRequest), _bstr_t(JobsTexts::WrongProtocol));
    }
    // attach adopts the reference that comes with new and adds none. If Initialize raises, the
    // RefPtr releases the half-made job while the exception leaves the factory.
    auto job = RefPtr<CJobConnect>::attach(new CJobConnect(this, GetContainer(), adapter_, &collector_, ticks_.connect));
    job->Initialize(invokeId, request, protocolId, events);
    return job.detach();
}

CCommonJobBase* CJobHandler::CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long)
{
    TraceRequest("CJobHandler::CreateDisconnectJob", request);
    auto job =
        RefPtr<CJobDisconnect>::attach(new CJobDisconnect(this, GetContainer(), adapter_, &collector_, ticks_.disconnect));
    job->Initialize(invokeId, request);
    return job.detach();
}

CCommonJobBase* CJobHandler::CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long)
{
    TraceRequest("CJobHandler::CreateTransactionJob", request);
    auto job = RefPtr<CJobDataExchange>::attach(new CJobDataExchange(this, adapter_, &collector_, ticks_.dataExchange));
    TraceRequest("CJobHandler::CreateTransactionJob", _bstr_t(JobsTexts::DataExchangeCreated));
    job->Initialize(invokeId, request);
    // When Initialize raises, this entry is missing after the "created" one, which shows in the
    // log how far the request got.
    TraceRequest("CJobHandler::CreateTransactionJob", _bstr_t(JobsTexts::DataExchangeInitialized));
    return job.detach();
}

CCommonJobBase* CJobHandler::CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long)
{
    TraceRequest("CJobHandler::CreateScanJob", scanRequest);
    auto job = RefPtr<CJobScan>::attach(new CJobScan(this, core_, adapter_, &collector_, ticks_.scan));
    // Without a configuration model both ends are 0. The range includes its end, so such a scan
    // asks address 0 instead of being empty.
    const std::uint32_t begin = configurationModel_ != nullptr ? configurationModel_->GetScanRangeBegin() : 0;
    const std::uint32_t end = configurationModel_ != nullptr ? configurationModel_->GetScanRangeEnd() : 0;
    job->Initialize(invokeId, scanRequest, begin, end);
    return job.detach();
}

CCommonJobBase* CJobHandler::CreateJobScanLiveList(const _bstr_t& scanId, IUserControlNotifier* uiManager,
                                                   std::uint32_t firstAddress, std::uint32_t lastAddress)
{
    // The tick limit is shared with the FDT scan, but the range comes from the caller and not from
    // the configuration model. The scan id already goes in with the constructor, which leaves
    // Initialize the two addresses.
    auto job = RefPtr<CJobScanLiveList>::attach(
        new CJobScanLiveList(this, core_, uiManager, adapter_, &collector_, ticks_.scan, this, scanId));
    TraceRequest("CJobHandler::CreateJobScanLiveList", _bstr_t(JobsTexts::LiveListCreated));
    job->Initialize(firstAddress, lastAddress);
    return job.detach();
}
