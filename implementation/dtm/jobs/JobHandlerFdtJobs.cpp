// The device's FDT jobs as the job handler makes them for the framework's request entry points, and
// the live-list scan job. Each factory traces the request document; the jobs receive the collector,
// the adapter and their tick count (connect, disconnect, data exchange, scan).
//
// The FDT-facing jobs (connect, disconnect, data exchange, scan, live list) are not part of this
// library yet: until they are, every such request is refused (the request answers false and the
// caller waits for nothing).
#include "implementation/dtm/jobs/JobHandler.h"
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

void TraceRequest(const char* method, const _bstr_t& request)
{
    jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent, HANDLER_SITE(method), request);
}

} // namespace

CCommonJobBase* CJobHandler::CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId,
                                              const _bstr_t& request, const _bstr_t& protocolId, long context)
{
    TraceRequest("CJobHandler::CreateConnectJob", request);
    if (protocolId.view() != std::u16string_view(JobsTexts::ProfibusDpV1ProtocolId)) {
        if (events != nullptr)
            events->Release(); // the reference the entry point took for this factory
        throw CBaseException(FormatLocation(HANDLER_SITE("CJobHandler::CreateConnectJob")),
                             _bstr_t(JobsTexts::InvalidRequest), _bstr_t(JobsTexts::WrongProtocol));
    }
    return CJobHandlerBase::CreateConnectJob(events, invokeId, request, protocolId, context);
}

CCommonJobBase* CJobHandler::CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long context)
{
    TraceRequest("CJobHandler::CreateDisconnectJob", request);
    return CJobHandlerBase::CreateDisconnectJob(invokeId, request, context);
}

CCommonJobBase* CJobHandler::CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long context)
{
    TraceRequest("CJobHandler::CreateTransactionJob", request);
    return CJobHandlerBase::CreateTransactionJob(invokeId, request, context);
}

CCommonJobBase* CJobHandler::CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long context)
{
    TraceRequest("CJobHandler::CreateScanJob", scanRequest);
    return CJobHandlerBase::CreateScanJob(invokeId, scanRequest, context);
}

CCommonJobBase* CJobHandler::CreateJobScanLiveList(const _bstr_t&, IUserControlNotifier*, std::uint32_t,
                                                   std::uint32_t)
{
    return nullptr;
}
