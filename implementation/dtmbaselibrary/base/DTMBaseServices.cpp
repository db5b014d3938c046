// The IDTMBaseServices bodies of CDTMBase: what the DTM's own user-interface controls ask of it.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "platform/fdt/IDtmActiveXControl.h"

namespace {

// Serves twice in _GetDTMInfo: as the element the attributes are added to, and as the bare answer
// when the work fails.
constexpr const char* DtmInfoTemplate = "<DTMInfo/>";

} // namespace

HRESULT CDTMBase::_CloseRequest(BSTR invokeId)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_CloseRequest"));
    // The work's outcome is not passed on: the control gets S_OK whatever the user-interface
    // manager does with the request. The true argument makes _bstr_t copy the id, so the BSTR
    // stays the caller's.
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")),
                 [&] { GetUIManager().CloseRequest(_bstr_t(invokeId, true)); });
    return S_OK;
}

HRESULT CDTMBase::_GetText(BSTR key, BSTR* text)
{
    // The text handed out below is a fresh copy, which the caller has to free.
    if (text == nullptr)
        return E_POINTER;
    *text = GetLanguageText(_bstr_t(key, true)).copy();
    return S_OK;
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* result)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_LockDataSet"));
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    const CallSite site = DTM_BODY_SITE("CDTMBase::_LockDataSet");
    // The observer check runs inside the guard, so a refusal ends like a failed lock: S_OK with
    // VARIANT_FALSE. A caller must read the result, since the HRESULT does not tell whether the
    // data set is locked.
    GuardLogging(GetTag(), MethodGuard::HandlerSite(site), [&] {
        RefuseObserver(site); // an observer may not change the data set
        if (GetPersistenceManager().LockDataSet())
            *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* result)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_UnlockDataSet"));
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    // No observer check here, unlike in _LockDataSet. VARIANT_TRUE means that UnlockDataSet
    // returned without an exception; it does not say that a lock was held before.
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        GetPersistenceManager().UnlockDataSet();
        *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDTMBase::_GetVersionInfo(BSTR* text)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_GetVersionInfo"));
    if (text == nullptr)
        return E_POINTER;
    *text = GetVersionInfo().copy();
    return S_OK;
}

HRESULT CDTMBase::_GetDTMInfo(BSTR* info)
{
    const HRESULT hr = MethodGuard::RunErrorInfoBody(*this, DTM_BODY_SITE("CDTMBase::_GetDTMInfo"), info, [&] {
        // A control may still ask after the DTM terminated: the implementation object is gone then.
        CDTMBaseImpl& implementation = Implementation("CDTMBase::_GetDTMInfo");
        // All the texts up to the description are fetched before the document is loaded; an
        // exception in any of them leaves the work before *info is written.
        const _bstr_t tag = implementation.GetTag();
        const _bstr_t state = CDTMStateMachine::GetStateName(GetState());
        const _bstr_t dataSetState = DataSetStateToString(GetDataSetState());
        const _bstr_t name = GetDeviceType().GetVerInfo_Name();
        const _bstr_t userLevel = UserLevelToString(GetUserInfo().GetUserLevel());
        const _bstr_t description = GetDeviceDescription();
        const msxml::XmlDocument document =
            GetXMLLoader().LoadFromString(_bstr_t(DtmInfoTemplate), false, GetNullNamespaceManager());
        const msxml::XmlNode element = document.documentElement();
        // Writes one attribute on the root element, so after the first call the document has the
        // form <DTMInfo state='...'/>.
        const auto add = [&](const char* attribute, const _bstr_t& value) {
            CXMLUtilities::SetAttributeValue(element, _bstr_t(), _bstr_t(attribute), value);
        };
        add("state", state);
        add("dataSetState", dataSetState);
        add("tag", tag);
        add("deviceDescription", description);
        add("name", name);
        add("userLevel", userLevel);
        add("isPrivateDialogEnabled", CConversions::to_string(IsPrivateDialogEnabled()));
        add("modifiedInDevice", CConversions::to_string(GetIsModifiedInDevice()));
        *info = _bstr_t(std::u16string_view(document.xml16())).copy();
    });
    // A failed call still hands out a well-formed, empty DTMInfo element beside its error code.
    // E_POINTER is left out because info may be null then and must not be written through.
    if (FAILED(hr) && hr != E_POINTER)
        *info = _bstr_t(DtmInfoTemplate).copy();
    return hr;
}

HRESULT CDTMBase::_GetItem(BSTR key, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    // The item is filled into a local VARIANT and handed over only when that succeeded, so after a
    // failure the caller's value is unchanged. The exception is kept and turned into the HRESULT
    // with its error info once the guard has ended.
    CBaseException kept = GuardKeeping(DTM_BODY_SITE("CDTMBase::_GetItem"), [&] {
        VARIANT filled;
        VariantInit(&filled);
        FillDTMInformation(_bstr_t(key, true), &filled);
        *value = filled; // moved: the caller's old content is overwritten, not cleared
    });
    return kept.IsSet() ? AnswerWithErrorInfo(kept, GetTag()) : S_OK;
}

HRESULT CDTMBase::_SetItem(BSTR key, VARIANT value, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    const CallSite site = DTM_BODY_SITE("CDTMBase::_SetItem");
    // Two kinds of "no" leave this method: an exception, such as an observer's refusal, becomes an
    // error with error info, while an item that StoreItem turns down gives S_OK with
    // VARIANT_FALSE.
    CBaseException kept = GuardKeeping(site, [&] {
        RefuseObserver(site);
        // StoreItem works on a copy, so the caller's VARIANT keeps its content and stays the
        // caller's to clear.
        _variant_t copy(value);
        if (StoreItem(_bstr_t(key, true), copy))
            *result = VARIANT_TRUE;
    });
    return kept.IsSet() ? AnswerWithErrorInfo(kept, GetTag()) : S_OK;
}

HRESULT CDTMBase::_RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                          VARIANT_BOOL* result)
{
    const com::ComPtr<IUnknown> held(control);
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_RegisterActiveXControl"));
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        // Stays null when no control was given or it does not offer the interface. The
        // registration goes ahead all the same, with a null control under its key and invoke id.
        com::ComPtr<IDtmActiveXControl> activeX;
        if (held)
            held.as(activeX);
        CUIManager& manager = GetUIManager();
        const _bstr_t invoke(invokeId, true);
        // Registering comes before locking because the lock is marked under the same invoke id,
        // which has to be known to the manager by then.
        manager.RegisterUserControl(_bstr_t(key, true), invoke, activeX.get());
        // True is the answer when no lock is asked for. A lockDataSet of 1 is such a case, as
        // VARIANT_TRUE is -1: the control is registered, nothing is locked and the result is
        // VARIANT_TRUE.
        bool locked = true;
        // Only VARIANT_TRUE itself asks for a lock. An observer's control is registered to show
        // the data set but gets no lock: it stays read-only.
        if (lockDataSet == VARIANT_TRUE) {
            // The observer test comes first and cuts the expression short, so LockDataSet is not
            // called for an observer. When the lock is not had, the control stays registered and
            // only the result turns to VARIANT_FALSE.
            locked = !IsObserver() && GetPersistenceManager().LockDataSet();
            // This mark is what _UnregisterActiveXControl later gets back as heldLock; without it
            // the lock would not be released there.
            if (locked)
                manager.MarkDataSetLock(invoke);
        }
        *result = locked ? VARIANT_TRUE : VARIANT_FALSE;
    });
    return S_OK;
}

HRESULT CDTMBase::_UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_UnregisterActiveXControl"));
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        // Runs whether or not an unlock is asked for, since the registration has to go in both
        // cases. Its answer must be taken now, before the decision about the lock.
        const bool heldLock = GetUIManager().UnregisterUserControl(_bstr_t(invokeId, true));
        // Only the lock this registration took is given back: a stray or repeated unregistration
        // never releases a lock another holder counts on.
        if (unlockDataSet == VARIANT_TRUE && heldLock)
            GetPersistenceManager().UnlockDataSet();
        *result = VARIANT_TRUE;
    });
    return S_OK;
}
