#pragma once
// The guard every FDT body of the DTM base runs in. The body's entry is traced first (level 5, the
// DTM's tag as logger name, "CDTMBase::_<Method> (DTMBase:<line>)"); a null out pointer answers
// E_POINTER at once; then the work runs in the six handlers of CallGuard.h. The three result
// conventions:
//
//   RunFlagBody       the life-cycle methods: S_OK; the out flag VARIANT_TRUE only when the work
//                     finished, VARIANT_FALSE after a caught exception, which is logged;
//   RunResultBody     E_FAIL after a caught exception, which is logged; S_OK otherwise;
//   RunErrorInfoBody  a caught exception becomes a CBaseException with the body's location, is
//                     logged and published as COM error information; the answer is 0x80040000 + id.
//
// Use DTM_BODY_SITE("CDTMBase::_Method") for the site: the handlers' location is the same line
// without a method name (" (DTMBase:<line>)").
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/base/DTMBaseTexts.h"
#include "platform/com/HResults.h"

#include <string>
#include <type_traits>

#define DTM_BODY_SITE(method) DTM_CALL_SITE_IN(method, ::DTMBaseTexts::BaseFile)
// The same for the implementation object's traces and guards ("DTMBaseImpl").
#define DTM_IMPL_SITE(method) DTM_CALL_SITE_IN(method, ::DTMBaseTexts::ImplFile)

namespace MethodGuard {

inline void TraceEntry(IDTMStatus& status, const CallSite& site)
{
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, status.GetTag(), FormatLocation(site), _bstr_t(), _bstr_t());
}

// An HRESULT as the traces write it: signed decimal (E_FAIL is -2147467259).
inline _bstr_t HResultText(HRESULT hr)
{
    return _bstr_t(std::to_string(static_cast<long>(hr)).c_str());
}

inline CallSite HandlerSite(const CallSite& site)
{
    return CallSite{std::string_view(), site.file, site.line};
}

template <class Work>
HRESULT RunFlagBody(IDTMStatus& status, const CallSite& site, VARIANT_BOOL* result, Work&& work)
{
    TraceEntry(status, site);
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    try {
        // Work that answers a bool decides the flag itself (a device's refusal is no exception).
        if constexpr (std::is_same_v<decltype(std::forward<Work>(work)()), bool>) {
            if (std::forward<Work>(work)())
                *result = VARIANT_TRUE;
        } else {
            std::forward<Work>(work)();
            *result = VARIANT_TRUE;
        }
    } catch (...) {
        LogCaughtException(status.GetTag(), HandlerSite(site));
    }
    return S_OK;
}

template <class Work>
HRESULT RunResultBody(IDTMStatus& status, const CallSite& site, const void* out, Work&& work)
{
    TraceEntry(status, site);
    if (out == nullptr)
        return E_POINTER;
    HRESULT hr = E_FAIL;
    try {
        std::forward<Work>(work)();
        hr = S_OK;
    } catch (...) {
        LogCaughtException(status.GetTag(), HandlerSite(site));
    }
    return hr;
}

template <class Work>
HRESULT RunErrorInfoBody(IDTMStatus& status, const CallSite& site, const void* out, Work&& work)
{
    TraceEntry(status, site);
    if (out == nullptr)
        return E_POINTER;
    CBaseException kept;
    try {
        std::forward<Work>(work)();
        return S_OK;
    } catch (...) {
        kept = ConvertCaughtException(site);
    }
    return AnswerWithErrorInfo(kept, status.GetTag());
}

// The document bodies: the work writes the text (empty at first); after it, also after a caught
// exception, which is logged, the out value gets the text made so far and the answer is S_OK.
template <class Work>
HRESULT RunTextBody(IDTMStatus& status, const CallSite& site, BSTR* out, Work&& work)
{
    TraceEntry(status, site);
    if (out == nullptr)
        return E_POINTER;
    _bstr_t text(u"");
    try {
        std::forward<Work>(work)(text);
    } catch (...) {
        LogCaughtException(status.GetTag(), HandlerSite(site));
    }
    *out = text.copy();
    return S_OK;
}

} // namespace MethodGuard
