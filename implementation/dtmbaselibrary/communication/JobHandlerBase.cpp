/*
 * Moves each request through two queues: a factory hook makes the job, the worker queue executes
 * it, and a job with an answer goes on to the send queue, where its Complete runs. Each queue
 * holds its own reference to a job, taken in push and dropped after the job has run. Closing a
 * connection follows a fixed pattern: suspend both queues, take the connection off the list, purge
 * its queued jobs, post a job that gives it up on the send thread, and resume.
 */
#include "implementation/dtmbaselibrary/communication/JobHandlerBase.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/communication/JobDestroyConnection.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"
#include "implementation/dtmbaselibrary/communication/PredicateConnectionClosed.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

// The location of the request, abort and close operations: the handler's file, no method name.
#define HANDLER_SITE DTM_CALL_SITE_IN("", JobTexts::HandlerFile)

} // namespace

CJobHandlerBase::CJobHandlerBase(IDTMStatus* container, bool singleThreadedApartment)
    : container_(container),
      workerQueue_(false, singleThreadedApartment ? Queue::SingleThreaded : Queue::MultiThreaded),
      sendQueue_(false, singleThreadedApartment ? Queue::SingleThreaded : Queue::MultiThreaded)
{
}

CJobHandlerBase::~CJobHandlerBase()
{
    // The queue threads call back into this object, so they have to end while its members still
    // exist. The derived part is already gone here, and a job still running would reach the base
    // versions of the virtual methods.
    StopQueues();
}

void CJobHandlerBase::StartQueues()
{
    workerQueue_.Start(this, &CJobHandlerBase::ExecuteJob);
    sendQueue_.Start(this, &CJobHandlerBase::CompleteJob);
}

void CJobHandlerBase::StopQueues()
{
    // The send thread may still be answering a caller of this apartment: serve its calls meanwhile.
    workerQueue_.Stop(true);
    // A job finishing on the worker thread posts its answer to this queue, so it has to outlast
    // the worker queue.
    sendQueue_.Stop(true);
}

void CJobHandlerBase::SetQueuesRunning(bool run)
{
    if (run) {
        workerQueue_.Resume();
        sendQueue_.Resume();
    } else {
        // Suspending does not wait, so a job already taken from a queue may go on running beside
        // the code that suspended it.
        workerQueue_.Suspend(false);
        sendQueue_.Suspend(false);
    }
}

bool CJobHandlerBase::AreQueuesRunning()
{
    return !workerQueue_.IsSuspended() && !sendQueue_.IsSuspended();
}

bool CJobHandlerBase::push(Queue& queue, CCommonJobBase* job, bool front)
{
    if (job == nullptr)
        return false;
    // The queue's reference is taken before the push, because the queue thread may run and release
    // the job before the push has returned.
    job->AddRef();
    if (front ? queue.PushFront(job) : queue.PushBack(job))
        return true;
    job->Release();
    return false;
}

bool CJobHandlerBase::EnqueueJob(CCommonJobBase* job)
{
    return push(workerQueue_, job, false);
}

bool CJobHandlerBase::EnqueueJobAtFront(CCommonJobBase* job)
{
    return push(workerQueue_, job, true);
}

bool CJobHandlerBase::PostToSendQueue(CCommonJobBase* job)
{
    // Posting adds a second reference while ExecuteJob still holds the worker queue's, so a job
    // that posts itself survives the step from one queue to the other.
    return push(sendQueue_, job, false);
}

void CJobHandlerBase::ExecuteJob(CCommonJobBase* job)
{
    const _bstr_t tag = GetTag();
    GuardLogging(tag, HANDLER_SITE, [&] { job->Execute(); });
    // The release has a guard of its own, so an exception from Execute cannot keep the reference
    // taken in push from being dropped.
    GuardLogging(tag, HANDLER_SITE, [&] { job->Release(); });
}

void CJobHandlerBase::CompleteJob(CCommonJobBase* job)
{
    const _bstr_t tag = GetTag();
    GuardLogging(tag, HANDLER_SITE, [&] { job->Complete(); });
    GuardLogging(tag, HANDLER_SITE, [&] { job->Release(); });
}

_bstr_t CJobHandlerBase::GetTag()
{
    return container_ != nullptr ? container_->GetTag() : _bstr_t();
}

template <class Make>
HRESULT CJobHandlerBase::request(VARIANT_BOOL* result, Make&& make)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    GuardLogging(GetTag(), HANDLER_SITE, [&] {
        // The factory's reference is adopted here and dropped at the end of the block; a queued
        // job lives on through the one push took. A null job or a throwing factory leaves the
        // result at VARIANT_FALSE.
        auto job = RefPtr<CCommonJobBase>::attach(make());
        // A job the worker queue refuses is answered as refused: the caller would otherwise wait
        // for an answer that never comes.
        if (job && EnqueueJob(job.get()))
            *result = VARIANT_TRUE;
    });
    // A refusal shows only in the result; the HRESULT is S_OK even when the factory failed.
    return S_OK;
}

HRESULT CJobHandlerBase::ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                                        VARIANT_BOOL* result, long context)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // Without events nobody could receive the answer, so the request is refused before a factory
    // is called.
    if (events == nullptr)
        return S_OK;
    return this->request(result, [&] {
        events->AddRef(); // the hook's reference
        return CreateConnectJob(events, _bstr_t(invokeId), _bstr_t(request), _bstr_t(protocolId), context);
    });
}

HRESULT CJobHandlerBase::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context)
{
    return this->request(result, [&] { return CreateDisconnectJob(_bstr_t(invokeId), _bstr_t(request), context); });
}

HRESULT CJobHandlerBase::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context)
{
    return this->request(result, [&] { return CreateTransactionJob(_bstr_t(invokeId), _bstr_t(request), context); });
}

HRESULT CJobHandlerBase::ScanRequest(BSTR text, VARIANT_BOOL* result, long context)
{
    // The text takes the place of the invoke id and the scan request stays empty. A factory that
    // passes both to CJobScanBase::InitializeBase therefore gets ScanModeNone and no address
    // ranges.
    return this->request(result, [&] { return CreateScanJob(_bstr_t(text), _bstr_t(), context); });
}

HRESULT CJobHandlerBase::ChannelScanRequest(BSTR invokeId, BSTR scanRequest, VARIANT_BOOL* result, long context)
{
    return this->request(result, [&] { return CreateScanJob(_bstr_t(invokeId), _bstr_t(scanRequest), context); });
}

HRESULT CJobHandlerBase::CancelAction(BSTR invokeId, VARIANT_BOOL* result, long)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    GuardLogging(GetTag(), HANDLER_SITE, [&] {
        // The active scan belongs to the process, not to this handler, so the cancellable scan is
        // picked by its invoke id alone. A scan still waiting in the worker queue is not active
        // yet and gives VARIANT_FALSE.
        if (CJobScanBase::CancelActiveScan(_bstr_t(invokeId)))
            *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CJobHandlerBase::sequence(VARIANT_BOOL* result, const char* method, const _bstr_t& text, long context,
                                  bool (CJobHandlerBase::*hook)(const _bstr_t&, long))
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    GuardLogging(GetTag(), DTM_CALL_SITE_IN(method, JobTexts::HandlerFile), [&] {
        // The member pointer names a virtual method, so the call reaches a derived override. With
        // the base hooks the result stays VARIANT_FALSE.
        if ((this->*hook)(text, context))
            *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CJobHandlerBase::_SequenceBegin(BSTR text, VARIANT_BOOL* result, long context)
{
    return sequence(result, "CJobHandlerBase::_SequenceBegin", _bstr_t(text), context,
                    &CJobHandlerBase::DoSequenceBegin);
}

HRESULT CJobHandlerBase::_SequenceEnd(BSTR text, VARIANT_BOOL* result, long context)
{
    return sequence(result, "CJobHandlerBase::_SequenceEnd", _bstr_t(text), context, &CJobHandlerBase::DoSequenceEnd);
}

HRESULT CJobHandlerBase::_SequenceStart(BSTR text, VARIANT_BOOL* result, long context)
{
    return sequence(result, "CJobHandlerBase::_SequenceStart", _bstr_t(text), context,
                    &CJobHandlerBase::DoSequenceStart);
}

CCommonJobBase* CJobHandlerBase::CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t&, const _bstr_t&,
                                                  const _bstr_t&, long)
{
    // Balances the AddRef in ConnectRequest. The hook owns that reference even when it makes no
    // job, and an override takes over the same duty.
    if (events != nullptr)
        events->Release();
    return nullptr;
}

CCommonJobBase* CJobHandlerBase::CreateDisconnectJob(const _bstr_t&, const _bstr_t&, long)
{
    return nullptr;
}

CCommonJobBase* CJobHandlerBase::CreateTransactionJob(const _bstr_t&, const _bstr_t&, long)
{
    return nullptr;
}

CCommonJobBase* CJobHandlerBase::CreateScanJob(const _bstr_t&, const _bstr_t&, long)
{
    return nullptr;
}

bool CJobHandlerBase::DoSequenceBegin(const _bstr_t&, long)
{
    return false;
}

bool CJobHandlerBase::DoSequenceEnd(const _bstr_t&, long)
{
    return false;
}

bool CJobHandlerBase::DoSequenceStart(const _bstr_t&, long)
{
    return false;
}

_bstr_t CJobHandlerBase::GetRequestCommunicationReference(const msxml::XmlDocument& document)
{
    const msxml::XmlNode root = document.asNode();
    _bstr_t reference = CXMLUtilities::GetNodeValue(root, JobTexts::CommunicationReferenceQuery, false);
    // The unprefixed selection does not match a prefixed attribute, so the second spelling is
    // tried only when the first yields nothing.
    if (reference.length() == 0)
        reference = CXMLUtilities::GetNodeValue(root, JobTexts::PrefixedCommunicationReferenceQuery, false);
    return reference;
}

bool CJobHandlerBase::CloseRequestedConnection(const _bstr_t& abortRequest, long)
{
    bool closed = false;
    GuardLogging(GetTag(), HANDLER_SITE, [&] {
        const msxml::XmlDocument document = GetXMLLoader().LoadFromString(abortRequest, false, GetNullNamespaceManager());
        const _bstr_t reference = GetRequestCommunicationReference(document);
        // An empty reference must stop here: Remove takes whichever connection is listed when
        // given one, as CloseAllConnections relies on, and a request that names no connection
        // would close an arbitrary one.
        if (reference.length() == 0)
            return;
        auto connection = RefPtr<IConnection>::attach(connections_.Remove(reference));
        if (!connection)
            return;
        // Unlike AbortConnection, this path sends no OnAbort, since the abort arrived as a
        // request.
        NotifyConnectionClosed(connection->GetCommunicationReference());
        DestroyConnection(connection.get());
        closed = true;
    });
    return closed;
}

void CJobHandlerBase::SendOnAbort(IConnection* connection)
{
    const com::ComPtr<IFdtCommunicationEvents> events = connection->GetCallback();
    if (!events)
        return;
    const HRESULT hr = events->OnAbort(connection->GetCommunicationReference());
    // The failure is logged rather than thrown, so the closing methods still go on to notify and
    // destroy.
    if (FAILED(hr)) {
        LogException(GetTag(), CBaseException(DTM_LOCATION_IN("CJobHandlerBase::SendOnAbort", JobTexts::HandlerFile),
                                              _com_error(hr)));
    }
}

void CJobHandlerBase::NotifyConnectionClosed(const _bstr_t&)
{
    OnConnectionClosed();
}

void CJobHandlerBase::DestroyConnection(IConnection* connection)
{
    if (connection == nullptr)
        return;
    // The purge comes before the post, so queued work for the connection is gone before the job
    // that gives it up is added. That job goes to the back of the send queue, behind the answers
    // that remain there.
    PurgeConnectionJobs(connection->GetCommunicationReference());
    auto job = RefPtr<CJobDestroyConnection>::attach(new CJobDestroyConnection(this));
    // The job holds its own reference, so the connection outlives the closing method's RefPtr
    // until Complete has run.
    job->AddConnection(connection);
    PostToSendQueue(job.get());
}

void CJobHandlerBase::PurgeConnectionJobs(const _bstr_t& communicationReference)
{
    PredicateConnectionClosed predicate(communicationReference);
    workerQueue_.RemoveIf(predicate);
    sendQueue_.RemoveIf(predicate);
}

HRESULT CJobHandlerBase::Abort(BSTR abortRequest, long context)
{
    // With the queues suspended, no further job starts while the connection leaves the list and
    // its jobs are purged.
    SetQueuesRunning(false);
    GuardLogging(GetTag(), HANDLER_SITE, [&] {
        PrepareCloseConnections();
        CloseRequestedConnection(_bstr_t(abortRequest), context);
    });
    // Resuming stands outside the guard, so the queues run again even when closing failed.
    SetQueuesRunning(true);
    return S_OK;
}

void CJobHandlerBase::AbortConnection(const _bstr_t& communicationReference)
{
    SetQueuesRunning(false);
    GuardLogging(GetTag(), HANDLER_SITE, [&] {
        PrepareCloseConnections();
        // Purging before the lookup removes the reference's queued jobs even if the connection is
        // no longer listed. DestroyConnection purges again and catches jobs queued in between.
        PurgeConnectionJobs(communicationReference);
        auto connection = RefPtr<IConnection>::attach(connections_.Remove(communicationReference));
        if (!connection)
            return;
        // OnAbort goes out on the calling thread, before the send thread is told to give up the
        // connection's cached events.
        SendOnAbort(connection.get());
        NotifyConnectionClosed(connection->GetCommunicationReference());
        DestroyConnection(connection.get());
    });
    SetQueuesRunning(true);
}

void CJobHandlerBase::CloseAllConnections(bool sendAbort)
{
    SetQueuesRunning(false);
    const _bstr_t tag = GetTag();
    GuardLogging(tag, HANDLER_SITE, [&] {
        CConnectionList closing;
        // Moving the connections to a local list first means that a lookup in the handler's list
        // no longer finds them while they are being closed.
        connections_.MoveAllTo(closing);
        // Here the hook runs when the handler's list has been emptied, whereas Abort and
        // AbortConnection call it with the connection still listed.
        PrepareCloseConnections();
        PurgeConnectionJobs(_bstr_t());
        // An empty reference takes whichever connection is left. With three connections the body
        // runs three times, and the fourth Remove returns null and ends the loop.
        while (auto connection = RefPtr<IConnection>::attach(closing.Remove(_bstr_t()))) {
            // Each connection has its own guard, so a failure with one does not leave the others
            // unclosed.
            GuardLogging(tag, HANDLER_SITE, [&] {
                // Without sendAbort the connections go silently: neither their callers nor
                // OnConnectionClosed hear of it.
                if (sendAbort) {
                    SendOnAbort(connection.get());
                    NotifyConnectionClosed(connection->GetCommunicationReference());
                }
                DestroyConnection(connection.get());
            });
        }
    });
    SetQueuesRunning(true);
}
