#pragma once
// Locations of the framework's traces and log entries: "Class::Method (File:Line)".
#include "platform/com/BstrT.h"

#include <string_view>

// The source file part of a location: the file name without folder and extension, as the log
// readers know it ("Channel" for ".../Channel.cpp").
constexpr std::string_view SourceFileName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.find_last_of('.');
    if (dot != std::string_view::npos && dot != 0)
        path = path.substr(0, dot);
    return path;
}

// Where a guarded operation stands. Kept unformatted, so a guard that catches nothing costs nothing.
struct CallSite {
    std::string_view method; // "CChannel::SetChannelId"; may be empty
    std::string_view file;   // "Channel"
    int line = 0;
};

// method + " (" + file + ":" + line + ")".
_bstr_t FormatLocation(const _bstr_t& method, const _bstr_t& file, long line);
_bstr_t FormatLocation(const CallSite& site);

// The call site of the current line in the current source file.
#define DTM_CALL_SITE(method) (::CallSite{(method), ::SourceFileName(__FILE__), __LINE__})
// The same with a file text of the caller's choice (traces that name another file than their own).
#define DTM_CALL_SITE_IN(method, file) (::CallSite{(method), (file), __LINE__})
// The formatted location of the current line.
#define DTM_LOCATION(method) (::FormatLocation(DTM_CALL_SITE(method)))
// The formatted location with a file text of the caller's choice.
#define DTM_LOCATION_IN(method, file) (::FormatLocation(DTM_CALL_SITE_IN(method, file)))
