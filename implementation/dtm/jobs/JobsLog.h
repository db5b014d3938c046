#pragma once
// Trace lines of the job handler, the timer and the small jobs: default channel, a component and
// the location of the method in the given source file.
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"

// A location in the job handler's source file.
#define HANDLER_SITE(method) DTM_CALL_SITE_IN((method), JobsTexts::HandlerFile)

namespace jobs_log {

inline void Log(long level, const char* component, const CallSite& site, const _bstr_t& message)
{
    GetLogger().Log(level, _bstr_t(component), FormatLocation(site), message, _bstr_t());
}

} // namespace jobs_log
