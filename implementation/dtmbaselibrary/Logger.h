#pragma once
// The framework's log writer as every caller sees it. The process-wide logger (the ring logger of
// the log files) stands behind GetLogger.
#include "platform/com/BstrT.h"

// Kinds of entries; each kind has its own level threshold.
enum LogKind : long {
    LOG_KIND_DEFAULT = 0,       // ordinary entries, through Log
    LOG_KIND_DIRECT = 1,        // through Trace
    LOG_KIND_COMMUNICATION = 2, // communication traces, through Write
};

enum LogLevel : long {
    LOG_LEVEL_ERROR = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_INFO = 3,
    LOG_LEVEL_TRACE = 4,
    LOG_LEVEL_LIBRARY_TRACE = 5,
};

class CLogger {
public:
    // An entry of kind Direct at level info with only a text.
    virtual bool Trace(const _bstr_t& text) = 0;
    // False when the entry was filtered out or could not be written.
    virtual bool Write(long kind, long level, const _bstr_t& component, const _bstr_t& location,
                       const _bstr_t& text, const _bstr_t& details) = 0;
    // Write with kind Default.
    virtual bool Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
                     const _bstr_t& details) = 0;
    // Configures the logger once from its XML configuration text.
    virtual bool Configure(const _bstr_t& configuration) = 0;
    // False when an entry of the kind at the level would surely be dropped, so a caller can skip
    // building its texts. By default true: Write and Log decide.
    virtual bool IsEnabled(long /*kind*/, long /*level*/) const { return true; }
    virtual ~CLogger() = default;
};

// The process-wide logger (or the one ReplaceLogger put in its place).
CLogger& GetLogger();

// GetLogger().IsEnabled(kind, level).
inline bool LogEnabled(long kind, long level)
{
    return GetLogger().IsEnabled(kind, level);
}

// Puts another logger in place of the process-wide one, for tests that record the entries; null
// restores the process-wide logger. Returns the logger that was in place before (null for the
// process-wide one). The caller keeps the replacement alive while it is in place.
CLogger* ReplaceLogger(CLogger* logger);
