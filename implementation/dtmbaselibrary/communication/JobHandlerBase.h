#pragma once
// The framework's job handler: turns each communication request into a job through a factory hook
// (the device's handler overrides the four factories), runs the jobs one at a time on its worker
// queue's thread, answers the callers from its send queue's thread, keeps the open connections and
// closes them on abort.
//
// Life: constructed (queues without threads: every job is refused) -> StartQueues -> running ->
// StopQueues (the send queue works off its answers) -> destroyed. A derived handler whose queue
// callbacks are overridden stops the queues in its own destructor.
#include "implementation/dtmbaselibrary/WorkerQueue.h"
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"
#include "implementation/dtmbaselibrary/communication/ConnectionList.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"

class IConnection;
namespace msxml {
class XmlDocument;
}

class CJobHandlerBase : public IJobHandlerBase, public IJobEnvironment {
public:
    // singleThreadedApartment: both queue threads enter a single-threaded apartment (as the device
    // makes its handler), else the multithreaded one.
    CJobHandlerBase(IDTMStatus* container, bool singleThreadedApartment);
    ~CJobHandlerBase() override;
    CJobHandlerBase(const CJobHandlerBase&) = delete;
    CJobHandlerBase& operator=(const CJobHandlerBase&) = delete;

    void StartQueues();
    // Stops the worker queue, then the send queue (which answers what it holds first).
    void StopQueues();
    // true resumes both queues, false suspends both without waiting.
    void SetQueuesRunning(bool run);
    bool AreQueuesRunning();

    // IJobHandlerBase
    void CloseAllConnections(bool sendAbort) override;
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result, long context) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) override;
    HRESULT ScanRequest(BSTR text, VARIANT_BOOL* result, long context) override;
    HRESULT ChannelScanRequest(BSTR invokeId, BSTR scanRequest, VARIANT_BOOL* result, long context) override;
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result, long context) override;
    HRESULT Abort(BSTR abortRequest, long context) override;
    HRESULT _SequenceBegin(BSTR text, VARIANT_BOOL* result, long context) override;
    HRESULT _SequenceEnd(BSTR text, VARIANT_BOOL* result, long context) override;
    HRESULT _SequenceStart(BSTR text, VARIANT_BOOL* result, long context) override;

    // IJobEnvironment
    IConnectionList* GetConnectionList() override { return &connections_; }
    IDTMStatus* GetContainer() override { return container_; }
    bool PostToSendQueue(CCommonJobBase* job) override;
    _bstr_t GetTag() override;
    void AbortConnection(const _bstr_t& communicationReference) override;

    // The communication reference of an abort request ("communicationReference", else
    // "fftypes:communicationReference").
    static _bstr_t GetRequestCommunicationReference(const msxml::XmlDocument& document);

protected:
    // Factories: a job with one reference for the caller, initialised; null refuses the request.
    // The base refuses every request (and releases the events it was given).
    virtual CCommonJobBase* CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId,
                                             const _bstr_t& request, const _bstr_t& protocolId, long context);
    virtual CCommonJobBase* CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long context);
    virtual CCommonJobBase* CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long context);
    virtual CCommonJobBase* CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long context);
    virtual bool DoSequenceBegin(const _bstr_t& text, long context);
    virtual bool DoSequenceEnd(const _bstr_t& text, long context);
    virtual bool DoSequenceStart(const _bstr_t& text, long context);
    virtual bool CloseRequestedConnection(const _bstr_t& abortRequest, long context);
    // Tells the connection's caller of the abort; a failing answer is logged.
    virtual void SendOnAbort(IConnection* connection);
    virtual void OnConnectionClosed() {}
    virtual void NotifyConnectionClosed(const _bstr_t& communicationReference);
    // Purges the connection's queued jobs and gives it up on the send thread.
    virtual void DestroyConnection(IConnection* connection);
    // Puts the job at the back of the worker queue with a reference for the queue; false (the
    // reference dropped again) when the queue refuses it.
    virtual bool EnqueueJob(CCommonJobBase* job);
    virtual void ExecuteJob(CCommonJobBase* job);
    virtual void CompleteJob(CCommonJobBase* job);
    // Queued transaction and disconnect jobs of the reference (all of them for an empty one) leave
    // both queues unanswered.
    virtual void PurgeConnectionJobs(const _bstr_t& communicationReference);
    virtual void PrepareCloseConnections() {}

    // The same as EnqueueJob, at the front of the worker queue (the device's urgent jobs).
    bool EnqueueJobAtFront(CCommonJobBase* job);
    // True while the worker queue's thread exists.
    bool IsWorkerQueueThreadRunning() { return workerQueue_.IsThreadRunning(); }

private:
    using Queue = Threading::CWorkerQueue<CJobHandlerBase, CCommonJobBase>;
    // Runs a factory in the request's logging guard and queues what it made.
    template <class Make>
    HRESULT request(VARIANT_BOOL* result, Make&& make);
    HRESULT sequence(VARIANT_BOOL* result, const char* method, const _bstr_t& text, long context,
                     bool (CJobHandlerBase::*hook)(const _bstr_t&, long));
    bool push(Queue& queue, CCommonJobBase* job, bool front);

    IDTMStatus* container_;
    Queue workerQueue_;
    Queue sendQueue_;
    CConnectionList connections_;
};
