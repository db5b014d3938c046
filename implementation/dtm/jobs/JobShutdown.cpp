/*
 * Checks the collector once, at construction, so that Run can use the stored pointer without a
 * test, and makes the shutdown call inside a guard that is handed the text for a failure.
 */
#include "implementation/dtm/jobs/JobShutdown.h"

#include "implementation/dtm/jobs/CollectorJobSupport.h"
#include "implementation/dtm/jobs/JobCollector.h"

CJobShutdown::CJobShutdown(IJobEnvironment* environment, CJobCollector* collector)
    : CWorkerJobBase(environment),
      collector_(collector_jobs::CheckCollector(collector, "JobShutdown",
                                                DTM_CALL_SITE_IN("CJobShutdown::CJobShutdown", "JobShutdown")))
{
}

void CJobShutdown::Run()
{
    collector_jobs::Guarded("JobShutdown", DTM_CALL_SITE_IN("CJobShutdown::Execute", "JobShutdown"),
                            JobsTexts::ShutdownFailed, [&] { collector_->Shutdown(); });
}
