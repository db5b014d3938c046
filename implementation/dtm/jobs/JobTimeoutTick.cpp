/*
 * Delivers a single tick through a guarded call, on a collector pointer checked at construction.
 */
#include "implementation/dtm/jobs/JobTimeoutTick.h"

#include "implementation/dtm/jobs/CollectorJobSupport.h"
#include "implementation/dtm/jobs/IJobCollector.h"

CJobTimeoutTick::CJobTimeoutTick(IJobEnvironment* environment, IJobCollectorTimeout* collector)
    : CWorkerJobBase(environment),
      collector_(collector_jobs::CheckCollector(
          collector, "JobTimeoutTick", DTM_CALL_SITE_IN("CJobTimeoutTick::CJobTimeoutTick", "JobTimeoutTick")))
{
}

void CJobTimeoutTick::Run()
{
    const CallSite site = DTM_CALL_SITE_IN("CJobTimeoutTick::Execute", "JobTimeoutTick");
    collector_jobs::Guarded("JobTimeoutTick", site, JobsTexts::TickFailed, [&] {
        // The trace line comes before the call, so a tick whose handling raises still shows in the
        // log as having reached this point.
        jobs_log::Log(LOG_LEVEL_TRACE, "JobTimeoutTick", site, JobsTexts::TickCallingCollector);
        collector_->HandleTimeoutTick();
    });
}
