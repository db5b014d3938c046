// The IPersistStreamInit bodies of CDTMBase: the frame application saves and loads the DTM's data set
// through them. They check the call, hand the stream to the data-set manager and move the state on.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

HRESULT CDTMBase::_GetClassID(CLSID* classId)
{
    return MethodGuard::RunResultBody(*this, DTM_BODY_SITE("CDTMBase::_GetClassID"), classId,
                                      [&] { GetClassId(classId); });
}

HRESULT CDTMBase::_IsDirty()
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::_IsDirty"));
    // The answer is preset to S_FALSE, so it stays "not dirty" unless the manager reports a change
    // inside the guarded work.
    HRESULT hr = S_FALSE;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        if (GetPersistenceManager().IsDirty())
            hr = S_OK;
    });
    return hr;
}

HRESULT CDTMBase::_Load(IStream* stream)
{
    const com::ComPtr<IStream> held(stream);
    return MethodGuard::RunResultBody(*this, DTM_BODY_SITE("CDTMBase::_Load"), this, [&] {
        // The state is checked before the stream is read, so a load refused here leaves the data
        // set as it was. ExistingCreated is set last: an exception while reading skips it, and the
        // DTM does not count as loaded.
        VerifyCondition(DtmCondition::PersistLoad);
        GetPersistenceManager().ReadFromStream(held.get());
        SetState(DtmState::ExistingCreated, false, _bstr_t());
    });
}

HRESULT CDTMBase::_Save(IStream* stream, BOOL clearDirty)
{
    const com::ComPtr<IStream> held(stream);
    // Each nonzero BOOL counts as true: 2 clears the dirty mark just as TRUE (1) does.
    const bool clear = clearDirty != 0;
    return MethodGuard::RunResultBody(*this, DTM_BODY_SITE("CDTMBase::_Save"), this, [&] {
        // Unlike a load, a save moves no state; it only has to be allowed in the present one.
        VerifyCondition(DtmCondition::PersistSave);
        GetPersistenceManager().WriteToStream(held.get(), clear);
    });
}

HRESULT CDTMBase::_GetSizeMax(ULARGE_INTEGER* size)
{
    // The size is zeroed first, so a caller that ignores a failure reads 0 and not an unset
    // number.
    if (size != nullptr)
        size->QuadPart = 0;
    return MethodGuard::RunResultBody(*this, DTM_BODY_SITE("CDTMBase::_GetSizeMax"), size,
                                      [&] { size->QuadPart = GetPersistenceManager().GetStreamSize(); });
}

HRESULT CDTMBase::_InitNew()
{
    return MethodGuard::RunResultBody(*this, DTM_BODY_SITE("CDTMBase::_InitNew (IPersistInit)"), this, [&] {
        VerifyCondition(DtmCondition::PersistInitNew);
        // NewCreated marks a data set that starts without a stream, where _Load ends in
        // ExistingCreated.
        SetState(DtmState::NewCreated, false, _bstr_t());
    });
}
