#pragma once
// Log lines of the pipe adapter: component "QVMAdapter", location in the source file QVMAdapter
// whichever of its files writes them.
#include "implementation/dtm/adapter/QVMAdapterTexts.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"

#define QVM_ADAPTER_SITE(method) DTM_CALL_SITE_IN((method), "QVMAdapter")

namespace qvm_adapter {

// Nothing is formatted when the level is off.
inline void Log(long level, const CallSite& site, const _bstr_t& message, const _bstr_t& context = _bstr_t())
{
    CLogger& logger = GetLogger();
    if (logger.IsEnabled(LOG_KIND_DEFAULT, level))
        logger.Log(level, Component, FormatLocation(site), message, context);
}

inline void Log(long level, const CallSite& site, const char* message)
{
    if (LogEnabled(LOG_KIND_DEFAULT, level))
        Log(level, site, _bstr_t(message));
}

// A log line without location (the answer checks write theirs so).
inline void LogWithoutLocation(long level, const _bstr_t& message, const _bstr_t& context = _bstr_t())
{
    CLogger& logger = GetLogger();
    if (logger.IsEnabled(LOG_KIND_DEFAULT, level))
        logger.Log(level, Component, _bstr_t(), message, context);
}

// The text with its first "{0}" (and then "{1}") replaced.
_bstr_t Placeholders(const _bstr_t& text, const _bstr_t& first, const _bstr_t& second = _bstr_t());

} // namespace qvm_adapter
