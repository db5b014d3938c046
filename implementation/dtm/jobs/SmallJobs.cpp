// The time-out tick, shutdown and abort jobs.
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtm/jobs/JobAbort.h"
#include "implementation/dtm/jobs/JobCollector.h"
#include "implementation/dtm/jobs/JobShutdown.h"
#include "implementation/dtm/jobs/JobTimeoutTick.h"
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"

namespace {

// Carries the time-out tick, the shutdown and a connection abort onto the job handler's worker
// thread, where CWorkerJobBase::Execute calls Run once and then gives back the creation reference.
// The tick and shutdown jobs hold a plain collector pointer, tested for null once in the
// constructor, so the collector has to outlive a queued job. Their Run goes through Guarded, which
// turns an exception into a log entry. The abort job needs no collector and talks to the
// environment directly.
template <class Collector>
Collector* CheckCollector(Collector* collector, const char* component, const CallSite& site)
{
    if (collector == nullptr) {
        jobs_log::Log(LOG_LEVEL_ERROR, component, site, JobsTexts::CollectorWasNull);
        throw CBaseException(FormatLocation(site), _bstr_t(JobsTexts::CollectorWasNull), _bstr_t());
    }
    return collector;
}

// Runs the collector's work; whatever it throws is logged and goes no further, so the job still
// gives its reference back and the worker queue goes on.
template <class Work>
void Guarded(const char* component, const CallSite& site, const char* failure, Work&& work)
{
    try {
        work();
    } catch (...) {
        jobs_log::Log(LOG_LEVEL_ERROR, component, site, failure);
    }
}

} // namespace

// A null collector makes CheckCollector log and throw while the members are being initialised, so
// no job object comes into being and Run can use collector_ without testing it.
CJobTimeoutTick::CJobTimeoutTick(IJobEnvironment* environment, IJobCollectorTimeout* collector)
    : CWorkerJobBase(environment),
      collector_(CheckCollector(collector, "JobTimeoutTick",
                                DTM_CALL_SITE_IN("CJobTimeoutTick::CJobTimeoutTick", "JobTimeoutTick")))
{
}

void CJobTimeoutTick::Run()
{
    const CallSite site = DTM_CALL_SITE_IN("CJobTimeoutTick::Execute", "JobTimeoutTick");
    Guarded("JobTimeoutTick", site, JobsTexts::TickFailed, [&] {
        jobs_log::Log(LOG_LEVEL_TRACE, "JobTimeoutTick", site, JobsTexts::TickCallingCollector);
        collector_->HandleTimeoutTick();
    });
}

CJobShutdown::CJobShutdown(IJobEnvironment* environment, CJobCollector* collector)
    : CWorkerJobBase(environment),
      collector_(
          CheckCollector(collector, "JobShutdown", DTM_CALL_SITE_IN("CJobShutdown::CJobShutdown", "JobShutdown")))
{
}

void CJobShutdown::Run()
{
    Guarded("JobShutdown", DTM_CALL_SITE_IN("CJobShutdown::Execute", "JobShutdown"), JobsTexts::ShutdownFailed,
            [&] { collector_->Shutdown(); });
}

CJobAbort::CJobAbort(IJobEnvironment* environment) : CWorkerJobBase(environment)
{
    jobs_log::Log(LOG_LEVEL_TRACE, "JobAbort", DTM_CALL_SITE_IN("CJobAbort::CJobAbort", "JobAbort"),
                  JobsTexts::AbortJobCreated);
}

CJobAbort::~CJobAbort()
{
    jobs_log::Log(LOG_LEVEL_TRACE, "JobAbort", DTM_CALL_SITE_IN("CJobAbort::~CJobAbort", "JobAbort"),
                  JobsTexts::AbortJobDeleted);
}

void CJobAbort::Run()
{
    // Runs outside Guarded: an exception from AbortConnection would leave Run and pass through
    // Execute, whose RefPtr still gives the creation reference back on the way out.
    GetEnvironment()->AbortConnection(communicationReference_);
}
