/*
 * Plays a child DTM from a set of options: the parameter calls read or replace the document in
 * options_, and the event calls do no more than record themselves and answer. A call is logged
 * before its out pointer is checked, so one that ends in E_POINTER is in the log too. mutex_
 * guards options_, which parameters() reads as well.
 */
#include "tools/fdtframe/FakeChildDtm.h"

#include "tools/fdtframe/FrameTexts.h"

namespace fdtframe {

// The raw child pointer holds no reference; it is valid only while dtm or another reference keeps
// the object.
FakeChildDtm::Made FakeChildDtm::create(Options options)
{
    Made made{com::makeObject<FakeChildDtm>(std::move(options)), nullptr};
    made.child = static_cast<FakeChildDtm*>(made.dtm.get());
    return made;
}

std::u16string FakeChildDtm::parameters() const
{
    std::lock_guard lock(mutex_);
    return options_.parameters;
}

HRESULT FakeChildDtm::Query(REFIID iid, void**)
{
    std::lock_guard lock(mutex_);
    return iid == com::uuidOf<IDtmParameter>() && !options_.offersParameter ? E_NOINTERFACE : S_FALSE;
}

HRESULT FakeChildDtm::GetParameters(BSTR parameterPath, BSTR* document)
{
    log_.record("IDtmParameter::GetParameters", {text(parameterPath)});
    if (document == nullptr)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *document = SysAllocStringLen(options_.parameters.data(), static_cast<UINT>(options_.parameters.size()));
    return options_.getFailure;
}

HRESULT FakeChildDtm::SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted)
{
    log_.record("IDtmParameter::SetParameters", {text(parameterPath), text(document)});
    if (accepted == nullptr)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *accepted = options_.setAnswer;
    // Only an exact VARIANT_TRUE stores the document, and a null one is stored as empty text. With
    // ignoresSet the caller sees acceptance while parameters() still returns the old text.
    if (options_.setAnswer == VARIANT_TRUE && !options_.ignoresSet)
        options_.parameters.assign(document == nullptr ? u"" : std::u16string(document, SysStringLen(document)));
    return S_OK;
}

HRESULT FakeChildDtm::OnChildParameterChanged(BSTR childSystemTag)
{
    log_.record("IFdtEvents::OnChildParameterChanged", {text(childSystemTag)});
    return S_OK;
}

HRESULT FakeChildDtm::OnParameterChanged(BSTR systemTag, BSTR parameterPath)
{
    log_.record("IFdtEvents::OnParameterChanged", {text(systemTag), text(parameterPath)});
    return S_OK;
}

HRESULT FakeChildDtm::OnLockDataSet(BSTR systemTag, BSTR parameterPath)
{
    log_.record("IFdtEvents::OnLockDataSet", {text(systemTag), text(parameterPath)});
    return S_OK;
}

// The unlock is answered with VARIANT_FALSE and S_OK: the call works, the unlock is refused.
HRESULT FakeChildDtm::OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result)
{
    log_.record("IFdtEvents::OnUnlockDataSet", {text(systemTag), text(parameterPath)});
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    return S_OK;
}

} // namespace fdtframe
