/*
 * Answers an FDT disconnect request once the job collector has dealt with the driver. Initialize
 * must come first, because it supplies the communication reference; DoExecute then stores the bus
 * address and API that BuildResponse writes into the response. Success, refusal and time-out all
 * end in Answer, so they differ only in the error code text and in whether they are traced.
 */
#include "implementation/dtm/jobs/JobDisconnect.h"

#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"

CJobDisconnect::CJobDisconnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter,
                               IJobCollector* collector, std::int32_t remainingTicks)
    : CConnectionJob(environment, adapter, collector, remainingTicks), container_(container)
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
    // The answer methods are given no connection to read from, so both values are copied before
    // the job is handed over.
    busAddress_ = fdt_jobs::ReadByteProperty(*connection, FdtJobTexts::PropertyBusAddress);
    api_ = fdt_jobs::ReadByteProperty(*connection, FdtJobTexts::PropertyApi);
    HandToCollector();
}

_bstr_t CJobDisconnect::BuildResponse(const _bstr_t& errorCode)
{
    try {
        return CDPV1XMLBuilder().DisconnectResponse(api_, busAddress_, GetCommunicationReference(), errorCode);
    } catch (...) {
        // An exception leaving here would skip PostDisconnectSuccess and
        // GiveBackCollectorReference in Answer; with an empty response both still run.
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
    // Comes last because this may be the reference that keeps the job alive; no member is touched
    // afterwards.
    GiveBackCollectorReference();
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
