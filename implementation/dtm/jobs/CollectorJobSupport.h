#pragma once
// What the time-out tick and shutdown jobs share: the check of the job collector they are given and
// the guard around the collector's work.
#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"

namespace collector_jobs {

// The collector; a null one is logged and raises CBaseException 512 "Job collector was NULL!".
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

} // namespace collector_jobs
