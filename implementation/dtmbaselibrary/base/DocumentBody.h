#pragma once
// The form of the FDT bodies that hand a document to the frame (parameters, information, functions,
// documentation): the text starts empty (never null), the guarded work produces it, and whatever
// happens the frame gets S_OK and the text built so far. A failure is only logged. A document on
// its way out is first validated as it is and only when that fails adapted to the frame's FDT
// version and validated again (AdaptToFrameVersion).
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "platform/com/Bstr.h"

namespace MethodGuard {

// `returned` is the trace message written (level 5, the text as details) after the work; none for
// a null pointer.
template <class Produce>
HRESULT RunDocumentBody(IDTMStatus& status, const CallSite& site, BSTR* document, const char* returned,
                        Produce&& produce)
{
    TraceEntry(status, site);
    if (document == nullptr)
        return E_POINTER;
    _bstr_t text(u"");
    try {
        std::forward<Produce>(produce)(text);
    } catch (...) {
        LogCaughtException(status.GetTag(), HandlerSite(site));
    }
    if (returned != nullptr)
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, status.GetTag(), FormatLocation(site), _bstr_t(returned), text);
    *document = text.length() == 0 ? SysAllocString(u"") : text.copy();
    return S_OK;
}

} // namespace MethodGuard
