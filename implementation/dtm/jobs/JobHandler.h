#pragma once
// CJobHandler: the device's job handler. On the framework's job handler (worker queue, send queue,
// open connections) it builds the device's FDT jobs, is the job factory of the pipe adapter and the
// job collector (one small job per pipe command and per driver answer, IQvmJobHandler), owns the job
// collector and the time-out tick timer, starts and stops the live-list scan and orders the
// communication shutdown.
//
// Threads: FDT requests and the live list come on the frame's thread; the factory is called from
// the adapter's synchronous operations, its reader thread, the worker thread and the timer thread;
// Shutdown and StopTimeoutTimer from the device core's shutdown thread. Jobs run on the worker thread
// one at a time, which is the only thread that touches the collector.
//
// The driver's answers that the collector waits for run in the order they arrived, ahead of the
// commands already waiting: they go through an answer lane (a FIFO) that the worker drains from the
// front of its queue.
#include "implementation/dtm/adapter/IQvmJobHandler.h"
#include "implementation/dtm/jobs/IJobHandlerTimerAccess.h"
#include "implementation/dtm/jobs/JobCollector.h"
#include "implementation/dtm/jobs/TimeoutTickTimer.h"
#include "implementation/dtmbaselibrary/communication/JobHandlerBase.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class CConfigurationModel;
class CDTMSettings;
class CQVMAdapter;
class IDTMNotification;
class IUserControlNotifier;

class CJobHandler : public CJobHandlerBase, public IQvmJobHandler, public IJobHandlerTimerAccess {
public:
    // Time-outs of the device jobs in ticks of 100 ms.
    struct TickCounts {
        std::int32_t connect = 3;
        std::int32_t dataExchange = 3;
        std::int32_t disconnect = 3;
        std::int32_t scan = 24;
    };
    static constexpr std::int32_t TickIntervalMs = 100;

    // The tick counts come from the settings (QVMConfig), read once here. None of the pointers is
    // owned; `core` is the device core's notification interface, handed to the scan jobs.
    CJobHandler(IDTMStatus* container, IDTMNotification* core, CQVMAdapter* adapter,
                CConfigurationModel* configurationModel, CDTMSettings* settings);
    // The same with tick counts of the caller's choice and the clock of the timer.
    CJobHandler(IDTMStatus* container, IDTMNotification* core, CQVMAdapter* adapter,
                CConfigurationModel* configurationModel, TickCounts ticks,
                win32::Clock& timerClock = win32::Clock::system());
    // Stops the timer and the queues (jobs still queued run first).
    ~CJobHandler() override;

    // ---- Direct queue access of the factory. A null job raises CBaseException 512 "Job is NULL";
    // a job the queue refuses gets its reference back and does not run.
    void PushJobToFront(CCommonJobBase* job);
    void PushJobToBack(CCommonJobBase* job);

    // ---- Live-list scan of the live-list user interface: false while one exists.
    bool StartLiveListScan(IUserControlNotifier* uiManager, std::uint32_t firstAddress, std::uint32_t lastAddress);
    bool StopLiveListScan();
    _bstr_t GetLiveListScanId();
    // Called by the live-list job when it ends: forgets the id when it is still the current one.
    void ClearLiveListScanId(const _bstr_t& scanId);

    // ---- Communication shutdown: the shutdown job goes behind every queued job, and from then on
    // the DP-V1 traffic factories, the timer start and a second shutdown do nothing.
    void Shutdown();
    void CreateShutdownJob();
    void ResetShutdownFlag();
    bool IsShutdownRequested() const { return shutdownRequested_; }

    TickCounts GetTickCounts() const { return ticks_; }
    CJobCollector& GetJobCollector() { return collector_; }

    // ---- IQvmJobHandler: the job factory (see IQvmJobHandler.h).
    void CreateJobGetQvmVersion() override;
    void CreateJobSetClientRole() override;
    void CreateJobGetInterfaceList() override;
    void CreateJobSetInterface(_bstr_t interfaceName) override;
    void CreateJobGetPrmBusPrm(_bstr_t pathSuffix) override;
    void CreateJobGetPrmChkBusPrm(_bstr_t pathSuffix) override;
    void CreateJobGetPrmDefBusPrm(std::uint32_t baudRate, _bstr_t pathSuffix) override;
    void CreateJobGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t entryIndex) override;
    void CreateJobGetPrmScanResults(std::uint32_t stationAddress, _bstr_t entryName) override;
    void CreateJobSetPrmBusPrm(_bstr_t parameterName, _bstr_t value) override;
    void CreateJobSetPrmChkBusPrm(_bstr_t parameterName, _bstr_t value) override;
    void CreateJobCheckBusParams() override;
    void CreateJobAutoDetectBusPrms() override;
    void CreateJobAbortAutoDetectBusPrms() override;
    void CreateJobShowForm(_bstr_t formName) override;
    void CreateJobConnect() override;
    void CreateJobDisconnect() override;
    void CreateJobC2Initiate(std::uint16_t userReference, std::uint8_t stationAddress, _bstr_t extra) override;
    void CreateJobC2InitiateCref(bool ok, std::uint16_t userReference, std::uint16_t connectionReference) override;
    void CreateJobC2InitiatePlus(std::uint16_t connectionReference) override;
    void CreateJobC2InitiateMinus(std::uint16_t connectionReference) override;
    void CreateJobC2ReadRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                std::uint32_t length) override;
    void CreateJobC2ReadReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                std::uint32_t length, _bstr_t data) override;
    void CreateJobC2ReadReqMinus(std::uint16_t connectionReference) override;
    void CreateJobC2WriteRequest(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                 std::uint32_t length, _bstr_t data) override;
    void CreateJobC2WriteReqPlus(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                 std::uint32_t length) override;
    void CreateJobC2WriteReqMinus(std::uint16_t connectionReference) override;
    void CreateJobAbort(_bstr_t communicationReference) override;
    void CreateJobC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2) override;
    void CreateJobC2AbortResponse(std::uint16_t connectionReference) override;
    void CreateJobGetLiveList() override;
    void CreateJobGetLiveListResponse(_bstr_t answer, bool hasData) override;
    void CreateJobScanSlave(std::uint32_t stationAddress, std::uint8_t mode) override;
    void CreateJobScanSlaveResponse(bool hasData, std::optional<std::uint8_t> stationAddress) override;
    void CreateJobSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType) override;
    void CreateJobGetPrmScanResultsResponse(_bstr_t entry, bool hasData,
                                            std::optional<std::uint8_t> stationAddress) override;
    bool IsWorkerThreadRunning() override;
    void StartTimeoutTimer() override;
    void StopTimeoutTimer() override;
    void CloseAllConnections(bool notifyCallers) override;

    // ---- IJobHandlerTimerAccess
    void CreateJobTimeoutTick() override;

    // Runs the oldest answer of the lane (the lane's runner jobs call it on the worker thread).
    void RunNextAnswer();

protected:
    // The device's FDT jobs.
    CCommonJobBase* CreateConnectJob(IFdtCommunicationEvents* events, const _bstr_t& invokeId, const _bstr_t& request,
                                     const _bstr_t& protocolId, long context) override;
    CCommonJobBase* CreateDisconnectJob(const _bstr_t& invokeId, const _bstr_t& request, long context) override;
    CCommonJobBase* CreateTransactionJob(const _bstr_t& invokeId, const _bstr_t& request, long context) override;
    CCommonJobBase* CreateScanJob(const _bstr_t& invokeId, const _bstr_t& scanRequest, long context) override;
    CCommonJobBase* CreateJobScanLiveList(const _bstr_t& scanId, IUserControlNotifier* uiManager,
                                          std::uint32_t firstAddress, std::uint32_t lastAddress);

    // Traced forms of the framework's queue hooks.
    bool EnqueueJob(CCommonJobBase* job) override;
    void ExecuteJob(CCommonJobBase* job) override;
    void CompleteJob(CCommonJobBase* job) override;

private:
    enum class Place { Front, Back, AnswerLane };
    // One factory operation: nothing while shutting down (when the row stops then), then in the
    // factory's guard: make the job, trace, fill it and queue it; a failure is logged and the job
    // released.
    template <class Job, class Target, class... Values>
    void Make(const char* operation, const char* trace, Place place, bool stopsAtShutdown, Target* target,
              Values&&... values);
    // False when the queue refused the job (its reference for the queue is given back).
    bool QueueJob(CCommonJobBase* job, Place place);
    bool PushToAnswerLane(CCommonJobBase* job);

    CQVMAdapter* adapter_;
    CConfigurationModel* configurationModel_;
    IDTMNotification* core_;
    std::atomic<bool> shutdownRequested_{false};
    TickCounts ticks_;
    CJobCollector collector_;
    CTimeoutTickTimer timer_;

    std::mutex scanIdLock_;
    _bstr_t liveListScanId_;

    std::mutex answerLaneLock_;
    std::deque<RefPtr<CCommonJobBase>> answerLane_;
};
