/*
 * Passes the stored communication reference to the environment's AbortConnection when the job
 * runs; creation and deletion are only traced, so SetCommunicationReference must be called before
 * the job is run, or the reference is empty.
 */
#include "implementation/dtm/jobs/JobAbort.h"

#include "implementation/dtm/jobs/JobsLog.h"
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"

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
    GetEnvironment()->AbortConnection(communicationReference_);
}
