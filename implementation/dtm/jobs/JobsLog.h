#pragma once
// Trace lines of the job handler, the timer and the small jobs: default channel, a component and
// the location of the method in the given source file.
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"

// A location in the job handler's source file.
#define HANDLER_SITE(method) DTM_CALL_SITE_IN((method), JobsTexts::HandlerFile)

namespace jobs_log {

// Nothing is formatted when the level is off.
inline void Log(long level, const char* component, const CallSite& site, const _bstr_t& message)
{
    CLogger& logger = GetLogger();
    if (logger.IsEnabled(LOG_KIND_DEFAULT, level))
        logger.Log(level, _bstr_t(component), FormatLocation(site), message, _bstr_t());
}

inline void Log(long level, const char* component, const CallSite& site, const char* message)
{
    if (LogEnabled(LOG_KIND_DEFAULT, level))
        Log(level, component, site, _bstr_t(message));
}

} // namespace jobs_log
