// The IFdtEvents bodies of CDTMBase (what the frame tells the DTM about changes made elsewhere) and
// its ILinkedDTMList bodies (the child DTMs below a channel path, for outside clients). None of
// them asks the state machine: they are served in every state.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/LinkedDTM.h"
#include "implementation/dtmbaselibrary/base/LinkedDTMTexts.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"

namespace {

// A frame may send its lock events to every DTM of a project; an event that names another DTM's
// system tag does not concern this one's data set. Without a tag on either side it does.
bool ConcernsThisDtm(CDTMBase& dtm, BSTR systemTag)
{
    const _bstr_t named(systemTag, true);
    const _bstr_t own = dtm.GetSystemTag();
    return named.length() == 0 || own.length() == 0 || named == own;
}

// Sets the externally-locked flag when the event concerns this DTM, else traces that it was left.
void ApplyLockEvent(CDTMBase& dtm, BSTR systemTag, bool locked)
{
    if (ConcernsThisDtm(dtm, systemTag)) {
        dtm.GetPersistenceManager().SetExternallyLocked(locked);
        return;
    }
    GetLogger().Log(LOG_LEVEL_WARNING, dtm.GetTag(), FormatLocation(DTM_BODY_SITE("CDTMBase::ApplyLockEvent")),
                    _bstr_t(LinkedDTMTexts::LockEventForOtherDtm), _bstr_t(systemTag, true));
}

CLinkedDTMListImpl& LinkedDTMList(CDTMBase& dtm)
{
    CDTMBaseImpl* implementation = dtm.GetImplementation();
    if (implementation == nullptr)
        throw CBaseException(FormatLocation(DTM_BODY_SITE("CDTMBase::GetLinkedDTMList")),
                             FrameworkError::ClassNotInitialized, _bstr_t());
    return implementation->GetLinkedDTMList();
}

// The body of the three readers of an entry: the text out is the entry's text, or the empty text
// (not a null one) after an error.
HRESULT ReadEntry(CDTMBase& dtm, const CallSite& site, LONG index, BSTR* text, _bstr_t (CLinkedDTM::*read)())
{
    _bstr_t value;
    const HRESULT hr = MethodGuard::RunErrorInfoBody(dtm, site, text, [&] {
        value = (LinkedDTMList(dtm).GetAt(index)->*read)();
    });
    if (text != nullptr)
        *text = value.length() == 0 ? SysAllocStringLen(u"", 0) : value.copy();
    return hr;
}

} // namespace

HRESULT CDTMBase::_OnChildParameterChanged(BSTR childSystemTag)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_OnChildParameterChanged"));
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")),
                 [&] { OnChildChanged(_bstr_t(childSystemTag, true)); });
    return S_OK;
}

HRESULT CDTMBase::_OnParameterChanged(BSTR, BSTR)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_OnParameterChanged"));
    return S_OK;
}

HRESULT CDTMBase::_OnLockDataSet(BSTR systemTag, BSTR)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_OnLockDataSet"));
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")),
                 [&] { ApplyLockEvent(*this, systemTag, true); });
    return S_OK;
}

HRESULT CDTMBase::_OnUnlockDataSet(BSTR systemTag, BSTR, VARIANT_BOOL* result)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_OnUnlockDataSet"));
    if (result == nullptr)
        return E_POINTER;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")),
                 [&] { ApplyLockEvent(*this, systemTag, false); });
    *result = VARIANT_FALSE;
    return S_OK;
}

HRESULT CDTMBase::_Refresh(BSTR channelPath, BSTR busCategoryId)
{
    return MethodGuard::RunErrorInfoBody(*this, DTM_BODY_SITE("CDTMBase::_Refresh"), this, [&] {
        LinkedDTMList(*this).Refresh(GetSystemTag(), _bstr_t(channelPath, true), _bstr_t(busCategoryId, true));
    });
}

HRESULT CDTMBase::_Clear()
{
    return MethodGuard::RunErrorInfoBody(*this, DTM_BODY_SITE("CDTMBase::_Clear"), this,
                                         [&] { LinkedDTMList(*this).Clear(); });
}

HRESULT CDTMBase::_GetTag(LONG index, BSTR* tag)
{
    return ReadEntry(*this, DTM_BODY_SITE("CDTMBase::_GetTag"), index, tag, &CLinkedDTM::GetTag);
}

HRESULT CDTMBase::_GetName(LONG index, BSTR* name)
{
    return ReadEntry(*this, DTM_BODY_SITE("CDTMBase::_GetName"), index, name, &CLinkedDTM::GetName);
}

HRESULT CDTMBase::_GetBusInformation(LONG index, BSTR* busInformation)
{
    return ReadEntry(*this, DTM_BODY_SITE("CDTMBase::_GetBusInformation"), index, busInformation,
                     &CLinkedDTM::GetBusInformation);
}

HRESULT CDTMBase::_SetBusInformation(LONG index, BSTR busInformation)
{
    return MethodGuard::RunErrorInfoBody(*this, DTM_BODY_SITE("CDTMBase::_SetBusInformation"), this, [&] {
        LinkedDTMList(*this).GetAt(index)->SetBusInformation(_bstr_t(busInformation, true));
    });
}

HRESULT CDTMBase::_GetCount(LONG* count)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_GetCount"));
    if (count == nullptr)
        return E_POINTER;
    CDTMBaseImpl* implementation = GetImplementation();
    *count = implementation == nullptr ? 0 : implementation->GetLinkedDTMList().GetCount();
    return S_OK;
}
