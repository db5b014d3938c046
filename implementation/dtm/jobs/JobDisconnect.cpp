#include "implementation/dtm/jobs/JobDisconnect.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"

CJobDisconnect::CJobDisconnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter,
                               IJobCollector* collector, std::int32_t remainingTicks)
    : CJobDisconnectBase(environment),
      container_(container),
      adapter_(adapter),
      collector_(collector),
      remainingTicks_(remainingTicks)
{
}

void CJobDisconnect::Initialize(const _bstr_t& invokeId, const _bstr_t& request)
{
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(request);
    InitializeBase(invokeId, CStringUtilities::ToLower(extractor.GetCommunicationReference()));
}

void CJobDisconnect::DoExecute(IConnection* connection)
{
    busAddress_ = fdt_jobs::ReadByteProperty(*connection, FdtJobTexts::PropertyBusAddress);
    api_ = fdt_jobs::ReadByteProperty(*connection, FdtJobTexts::PropertyApi);
    if (adapter_ == nullptr || adapter_->GetPipeErrorState() != CQVMAdapter::PipeErrorNone) {
        ExecutionNotSuccessful();
        return;
    }
    collectorReference_.Take(*this);
    collector_->AddJobW(this);
}

_bstr_t CJobDisconnect::BuildResponse(const _bstr_t& errorCode)
{
    try {
        return CDPV1XMLBuilder().DisconnectResponse(api_, busAddress_, GetCommunicationReference(), errorCode);
    } catch (...) {
        return _bstr_t();
    }
}

void CJobDisconnect::Answer(const _bstr_t& response, const char* method)
{
    if (method != nullptr) {
        fdt_jobs::Trace(LOG_KIND_DEFAULT, LOG_LEVEL_TRACE, FdtJobTexts::DisconnectComponent,
                        FdtJobTexts::DisconnectFile, method, response);
    }
    // Whatever the driver said, the connection is closed for the caller.
    PostDisconnectSuccess(response);
    collectorReference_.GiveBack(*this);
}

void CJobDisconnect::ExecutionSuccessful(_bstr_t&)
{
}

void CJobDisconnect::ExecutionSuccessful()
{
    Answer(BuildResponse(_bstr_t()), nullptr);
}

void CJobDisconnect::ExecutionNotSuccessful()
{
    Answer(BuildResponse(fdt_jobs::ErrorCodeText(FdtJobTexts::ErrorRefused)), "CJobDisconnect::ExecutionNotSuccessful");
}

void CJobDisconnect::TerminateDueToTimeout()
{
    Answer(BuildResponse(fdt_jobs::ErrorCodeText(FdtJobTexts::ErrorTimedOut)), "CJobDisconnect::TerminateDueToTimeout");
}

void CJobDisconnect::ReleaseJob()
{
    collectorReference_.GiveBack(*this);
}
