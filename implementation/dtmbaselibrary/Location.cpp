/*
 * Builds the location text of traces and log entries, for example "CChannel::SetChannelId
 * (Channel:42)"; an empty method leaves " (Channel:42)".
 */
#include "implementation/dtmbaselibrary/Location.h"

#include <string>

_bstr_t FormatLocation(const _bstr_t& method, const _bstr_t& file, long line)
{
    return method + u" (" + file + u":" + _bstr_t(std::to_string(line).c_str()) + u")";
}

_bstr_t FormatLocation(const CallSite& site)
{
    return FormatLocation(_bstr_t::fromUtf8(site.method), _bstr_t::fromUtf8(site.file), site.line);
}
