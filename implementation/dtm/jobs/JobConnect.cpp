/*
 * Carries one connect request from its XML to the posted answer. Initialize copies the station
 * address and API onto the new connection, DoExecute hands the job to the collector, and the
 * collector later calls one of the three outcome methods. Each outcome builds its response from
 * the connection's properties and goes through Answer, which posts the result and then gives back
 * the collector's reference. Initialize must therefore have run before any outcome is reported.
 */
#include "implementation/dtm/jobs/JobConnect.h"

#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

void TraceConnect(const char* method, const _bstr_t& message)
{
    fdt_jobs::Trace(LOG_KIND_DEFAULT, LOG_LEVEL_TRACE, FdtJobTexts::ConnectComponent, FdtJobTexts::ConnectFile,
                    method, message);
}

} // namespace

CJobConnect::CJobConnect(IJobEnvironment* environment, IDTMStatus* container, CQVMAdapter* adapter,
                         IJobCollector* collector, std::int32_t remainingTicks)
    : CConnectionJob(environment, adapter, collector, remainingTicks), container_(container)
{
    TraceConnect("CJobConnect::CJobConnect", _bstr_t(FdtJobTexts::ConnectCreated));
}

CJobConnect::~CJobConnect()
{
    TraceConnect("CJobConnect::~CJobConnect", _bstr_t(FdtJobTexts::ConnectDeleted));
}

void CJobConnect::Initialize(const _bstr_t& invokeId, const _bstr_t& request, const _bstr_t&,
                             IFdtCommunicationEvents* events)
{
    // The caller's events are held for the duration of the call.
    const com::ComPtr<IFdtCommunicationEvents> held(events);
    // Must come before GetNewConnection is asked for the connection that the request's values are
    // written to.
    InitializeBase(invokeId, events);
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(request);
    IConnection* connection = GetNewConnection();
    // Without a new connection the job keeps bus address 0 and an empty communication reference.
    if (connection == nullptr)
        return;
    const BYTE busAddress = extractor.GetBusAddress();
    const BYTE api = extractor.GetApi();
    connection->SetProperty(_bstr_t(FdtJobTexts::PropertyBusAddress), CConversions::to_string(busAddress));
    connection->SetProperty(_bstr_t(FdtJobTexts::PropertyApi), CConversions::to_string(api));
    // Kept in the job as well, so that the getters can answer without going back to the
    // connection.
    busAddress_ = busAddress;
    communicationReference_ = connection->GetCommunicationReference();
}

void CJobConnect::DoExecute(SchemaVersion&)
{
    HandToCollector();
}

_bstr_t CJobConnect::BuildResponse(const _bstr_t& errorCode)
{
    IConnection& connection = *GetNewConnection();
    // Both values are read back from the properties set in Initialize; the API is held nowhere
    // else in the job.
    const BYTE busAddress = fdt_jobs::ReadByteProperty(connection, FdtJobTexts::PropertyBusAddress);
    const BYTE api = fdt_jobs::ReadByteProperty(connection, FdtJobTexts::PropertyApi);
    return CDPV1XMLBuilder().ConnectResponse(api, busAddress, connection.GetCommunicationReference(), errorCode);
}

_bstr_t CJobConnect::BuildErrorResponse(std::uint32_t errorCode)
{
    // A failure answer that cannot be written still ends the request: with an empty response.
    try {
        return BuildResponse(fdt_jobs::ErrorCodeText(errorCode));
    } catch (...) {
        return _bstr_t();
    }
}

void CJobConnect::Answer(bool success, const _bstr_t& response, const char* method)
{
    TraceConnect(method, response);
    // The result is posted first, because giving back the reference may destroy the job.
    PostConnectResult(success, response);
    GiveBackCollectorReference();
}

void CJobConnect::ExecutionSuccessful()
{
    // The flag turns false when the positive response cannot be built. The caller then gets a
    // failed connect with ErrorRefused, or with an empty response if that text cannot be built
    // either, but never a success without its document.
    bool success = true;
    _bstr_t response;
    try {
        response = BuildResponse(_bstr_t());
    } catch (...) {
        success = false;
    }
    if (!success) // the positive answer could not be written: the connect counts as refused
        response = BuildErrorResponse(FdtJobTexts::ErrorRefused);
    Answer(success, response, "CJobConnect::ExecutionSuccessful");
}

void CJobConnect::ExecutionNotSuccessful()
{
    Answer(false, BuildErrorResponse(FdtJobTexts::ErrorRefused), "CJobConnect::ExecutionNotSuccessful");
}

void CJobConnect::TerminateDueToTimeout()
{
    TraceConnect("CJobConnect::TerminateDueToTimeout", _bstr_t(FdtJobTexts::ConnectTimedOut));
    // Differs from a refusal only in the error code and the trace; the connect is posted as failed
    // in both cases.
    Answer(false, BuildErrorResponse(FdtJobTexts::ErrorTimedOut), "CJobConnect::TerminateDueToTimeout");
}
