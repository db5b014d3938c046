#pragma once
// Traces of the job collector: communication entries with a category, the location in the source
// file JobCollector and a detail text.
#include "implementation/dtm/jobs/JobsTexts.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"

#include <cstdint>
#include <cstdio>
#include <string>

#define COLLECTOR_SITE(method) DTM_CALL_SITE_IN((method), JobsTexts::CollectorFile)

namespace collector_log {

// True when a trace at the level is written: texts built for a trace are built only then.
inline bool Enabled(long level)
{
    return LogEnabled(LOG_KIND_COMMUNICATION, level);
}

inline void Trace(long level, const CallSite& site, const _bstr_t& message, const _bstr_t& detail = _bstr_t(),
                  const char* category = JobsTexts::CollectorCategory)
{
    CLogger& logger = GetLogger();
    if (logger.IsEnabled(LOG_KIND_COMMUNICATION, level))
        logger.Write(LOG_KIND_COMMUNICATION, level, _bstr_t(category), FormatLocation(site), message, detail);
}

inline void Trace(long level, const CallSite& site, const char* message)
{
    if (Enabled(level))
        Trace(level, site, _bstr_t(message));
}

// The same in the category "CJobCollector".
inline void TraceClass(long level, const CallSite& site, const _bstr_t& message)
{
    Trace(level, site, message, _bstr_t(), JobsTexts::CollectorClassCategory);
}

inline _bstr_t Number(std::uint64_t value)
{
    return _bstr_t(std::to_string(value).c_str());
}

// "<text><reference>'..."
inline _bstr_t WithReference(const char* text, std::uint16_t connectionReference)
{
    return _bstr_t(text) + Number(connectionReference) + JobsTexts::ReferenceClose;
}

// "==> Removing connection reference for ID: <reference> (<method>)"
inline _bstr_t RemovingReference(std::uint16_t connectionReference, const char* method)
{
    char message[160];
    std::snprintf(message, sizeof message, JobsTexts::RemovingReference, static_cast<int>(connectionReference),
                  method);
    return _bstr_t(message);
}

} // namespace collector_log
