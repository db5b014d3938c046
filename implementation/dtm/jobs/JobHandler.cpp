#include "implementation/dtm/jobs/JobHandler.h"

#include "implementation/dtm/device/DTMSettings.h"
#include "implementation/dtm/jobs/JobShutdown.h"
#include "implementation/dtm/jobs/JobTimeoutTick.h"
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtm/jobs/WorkerJobBase.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IdGenerator.h"
#include "implementation/dtmbaselibrary/communication/JobScanBase.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

void TraceHandler(const CallSite& site, const _bstr_t& message)
{
    jobs_log::Log(LOG_LEVEL_TRACE, JobsTexts::HandlerComponent, site, message);
}

std::int32_t Ticks(std::uint32_t setting)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(setting, std::numeric_limits<std::int32_t>::max()));
}

CJobHandler::TickCounts ReadTicks(CDTMSettings* settings)
{
    CJobHandler::TickCounts ticks;
    if (settings != nullptr) {
        ticks.connect = Ticks(settings->GetConnectTimeoutTicks());
        ticks.dataExchange = Ticks(settings->GetDataExchangeTimeoutTicks());
        ticks.disconnect = Ticks(settings->GetDisconnectTimeoutTicks());
        ticks.scan = Ticks(settings->GetScanTimeoutTicks());
    }
    return ticks;
}

// Runs the handler's oldest queued answer: answers arrive at the front of the worker queue, where
// the runners of two answers stand in reverse order; each runner takes the oldest answer, so the
// answers themselves run in the order they arrived.
class CJobNextAnswer final : public CWorkerJobBase {
public:
    explicit CJobNextAnswer(CJobHandler* handler) : CWorkerJobBase(handler), handler_(handler) {}

protected:
    void Run() override { handler_->RunNextAnswer(); }

private:
    CJobHandler* handler_;
};

} // namespace

CJobHandler::CJobHandler(IDTMStatus* container, IDTMNotification* core, CQVMAdapter* adapter,
                         CConfigurationModel* configurationModel, CDTMSettings* settings)
    : CJobHandler(container, core, adapter, configurationModel, ReadTicks(settings))
{
}

CJobHandler::CJobHandler(IDTMStatus* container, IDTMNotification* core, CQVMAdapter* adapter,
                         CConfigurationModel* configurationModel, TickCounts ticks, win32::Clock& timerClock)
    : CJobHandlerBase(container, true),
      adapter_(adapter),
      configurationModel_(configurationModel),
      core_(core),
      ticks_(ticks),
      collector_(this, core, container),
      timer_(this, TickIntervalMs, timerClock)
{
}

CJobHandler::~CJobHandler()
{
    // The queues call this object's hooks: they end before it does. Jobs still queued run first and
    // may not start the timer again.
    shutdownRequested_ = true;
    StopQueues();
    timer_.Stop();
}

// ---------------------------------------------------------------------------------------------
// Queue hooks and direct queue access

bool CJobHandler::EnqueueJob(CCommonJobBase* job)
{
    const CallSite site = HANDLER_SITE("CJobHandler::EnqueueJob");
    TraceHandler(site, JobsTexts::EnqueueBegin);
    const bool queued = CJobHandlerBase::EnqueueJob(job);
    TraceHandler(site, AreQueuesRunning() ? JobsTexts::QueuesRunning : JobsTexts::QueuesSuspended);
    TraceHandler(site, JobsTexts::EnqueueEnd);
    return queued;
}

void CJobHandler::ExecuteJob(CCommonJobBase* job)
{
    const CallSite site = HANDLER_SITE("CJobHandler::ExecuteJob");
    TraceHandler(site, JobsTexts::ExecuteBegin);
    CJobHandlerBase::ExecuteJob(job);
    TraceHandler(site, JobsTexts::ExecuteEnd);
}

void CJobHandler::CompleteJob(CCommonJobBase* job)
{
    const CallSite site = HANDLER_SITE("CJobHandler::CompleteJob");
    TraceHandler(site, JobsTexts::CompleteBegin);
    CJobHandlerBase::CompleteJob(job);
    TraceHandler(site, JobsTexts::CompleteEnd);
}

void CJobHandler::PushJobToFront(CCommonJobBase* job)
{
    if (job == nullptr) {
        throw CBaseException(FormatLocation(HANDLER_SITE("CJobHandler::PushJobToFront")), _bstr_t(JobsTexts::JobIsNull),
                             _bstr_t());
    }
    EnqueueJobAtFront(job);
}

void CJobHandler::PushJobToBack(CCommonJobBase* job)
{
    if (job == nullptr) {
        throw CBaseException(FormatLocation(HANDLER_SITE("CJobHandler::PushJobToBack")), _bstr_t(JobsTexts::JobIsNull),
                             _bstr_t());
    }
    CJobHandlerBase::EnqueueJob(job);
}

bool CJobHandler::QueueJob(CCommonJobBase* job, Place place)
{
    switch (place) {
    case Place::Front:
        return EnqueueJobAtFront(job);
    case Place::Back:
        return CJobHandlerBase::EnqueueJob(job);
    case Place::AnswerLane:
        return PushToAnswerLane(job);
    }
    return false;
}

bool CJobHandler::PushToAnswerLane(CCommonJobBase* job)
{
    // One runner per answer in the lane; each runner runs the oldest answer, so the answers run in
    // the lane's order whatever the order of their runners. The runner is queued outside the lane's
    // lock: the worker it wakes takes that lock first.
    {
        std::lock_guard lock(answerLaneLock_);
        answerLane_.push_back(RefPtr<CCommonJobBase>::share(job));
    }
    auto runner = RefPtr<CJobNextAnswer>::attach(new CJobNextAnswer(this));
    if (EnqueueJobAtFront(runner.get())) {
        runner.detach(); // the runner gives its creation reference back when it has run
        return true;
    }
    // The queue refused the runner: the lane gives up one answer again, this one unless another
    // runner has already taken it.
    std::lock_guard lock(answerLaneLock_);
    const auto queued = std::find_if(answerLane_.begin(), answerLane_.end(),
                                     [job](const RefPtr<CCommonJobBase>& answer) { return answer.get() == job; });
    if (queued != answerLane_.end())
        answerLane_.erase(queued);
    else if (!answerLane_.empty())
        answerLane_.pop_back();
    return false;
}

void CJobHandler::RunNextAnswer()
{
    RefPtr<CCommonJobBase> answer;
    {
        std::lock_guard lock(answerLaneLock_);
        if (answerLane_.empty())
            return;
        answer = std::move(answerLane_.front());
        answerLane_.pop_front();
    }
    answer->Execute();
}

// ---------------------------------------------------------------------------------------------
// Timer, shutdown, connections

bool CJobHandler::IsWorkerThreadRunning()
{
    return IsWorkerQueueThreadRunning();
}

void CJobHandler::StartTimeoutTimer()
{
    if (shutdownRequested_)
        return;
    timer_.Start();
}

void CJobHandler::StopTimeoutTimer()
{
    timer_.Stop();
}

void CJobHandler::CloseAllConnections(bool notifyCallers)
{
    CJobHandlerBase::CloseAllConnections(notifyCallers);
}

void CJobHandler::Shutdown()
{
    CreateShutdownJob();
    shutdownRequested_ = true;
}

void CJobHandler::ResetShutdownFlag()
{
    shutdownRequested_ = false;
}

// ---------------------------------------------------------------------------------------------
// Live-list scan

bool CJobHandler::StartLiveListScan(IUserControlNotifier* uiManager, std::uint32_t firstAddress,
                                    std::uint32_t lastAddress)
{
    bool started = false;
    GuardLogging(GetTag(), HANDLER_SITE("CJobHandler::StartLiveListScan"), [&] {
        const std::unique_ptr<CIdGenerator> generator(CreateIdGenerator());
        const _bstr_t scanId = generator ? generator->GetUniqueId() : _bstr_t();
        {
            std::lock_guard lock(scanIdLock_);
            if (liveListScanId_.length() != 0)
                return;
            liveListScanId_ = scanId;
        }
        try {
            auto job =
                RefPtr<CCommonJobBase>::attach(CreateJobScanLiveList(scanId, uiManager, firstAddress, lastAddress));
            started = job && EnqueueJob(job.get());
        } catch (...) {
            ClearLiveListScanId(scanId);
            throw;
        }
        // No job will clear the id: a later scan must not be refused for it.
        if (!started)
            ClearLiveListScanId(scanId);
    });
    return started;
}

bool CJobHandler::StopLiveListScan()
{
    bool stopped = false;
    GuardLogging(GetTag(), HANDLER_SITE("CJobHandler::StopLiveListScan"), [&] {
        const _bstr_t scanId = GetLiveListScanId();
        if (CJobScanBase::CancelActiveScan(scanId)) {
            ClearLiveListScanId(scanId);
            stopped = true;
        }
    });
    return stopped;
}

_bstr_t CJobHandler::GetLiveListScanId()
{
    std::lock_guard lock(scanIdLock_);
    return liveListScanId_;
}

void CJobHandler::ClearLiveListScanId(const _bstr_t& scanId)
{
    std::lock_guard lock(scanIdLock_);
    if (liveListScanId_ == scanId)
        liveListScanId_ = _bstr_t();
}
