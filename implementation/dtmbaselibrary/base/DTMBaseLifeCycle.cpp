// The life-cycle bodies of IDtm on CDTMBase: they move the DTM through the state machine, store what
// the frame hands over and ask the device's hooks whether it agrees. Each answers S_OK with its
// result in the out flag; a refused call condition, a refused transition or a device's exception is
// logged and leaves the flag false.
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/base/PreparedToReleaseThread.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/fdt/IFdtContainer.h"

#include <string>

namespace {

// Error 538 while the DTM is busy, located at the body.
void RefuseWhenBusy(IDTMStatus& status, const CallSite& site)
{
    if (status.IsBusy())
        throw CBaseException(FormatLocation(site), FrameworkError::DtmBusy, _bstr_t());
}

} // namespace

HRESULT CDTMBase::_Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    const com::ComPtr<IFdtContainer> held(container); // held for the call, also on E_POINTER
    return MethodGuard::RunFlagBody(*this, DTM_BODY_SITE("CDTMBase::_Environment"), result, [&] {
        VerifyCondition(DtmCondition::Environment);
        CDTMBaseImpl& impl = Implementation("CDTMBase::_Environment");
        impl.SetSystemTag(_bstr_t(systemTag, true));
        impl.SetFdtContainer(held.get());
        AddFrameSchemaPath();
        SetState(GetState() == DtmState::NewCreated ? DtmState::NewEnabled : DtmState::Running, false, _bstr_t());
    });
}

HRESULT CDTMBase::_InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_InitNew");
    return MethodGuard::RunFlagBody(*this, site, result, [&] {
        VerifyCondition(DtmCondition::InitNew);
        const _bstr_t document(deviceType, true);
        CDeviceType type(document, this);
        if (!AcceptDeviceType(type)) {
            const CBaseException refused(FormatLocation(site), FrameworkError::DeviceTypeNotSupported, _bstr_t());
            SignalError(refused.GetDescription());
            GetLogger().Log(LOG_LEVEL_ERROR, GetTag(), FormatLocation(site), _bstr_t(DTMBaseTexts::DeviceTypeRefused),
                            document);
            return false;
        }
        OnInitialize(type);
        Implementation("CDTMBase::_InitNew").SetDeviceType(type);
        SetState(DtmState::Running, false, _bstr_t());
        // The new data set goes to the cache although nothing is modified; the frame is not asked to save.
        GetPersistenceManager().Publish(false, true);
        return true;
    });
}

HRESULT CDTMBase::_Config(BSTR userInformation, VARIANT_BOOL* result)
{
    return MethodGuard::RunFlagBody(*this, DTM_BODY_SITE("CDTMBase::_Config"), result, [&] {
        VerifyCondition(DtmCondition::Config);
        Implementation("CDTMBase::_Config").SetUserInfo(_bstr_t(userInformation, true));
        SetState(DtmState::Configured, false, _bstr_t());
    });
}

HRESULT CDTMBase::_SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    const com::ComPtr<IFdtCommunication> held(communication);
    const CallSite site = DTM_BODY_SITE("CDTMBase::_SetCommunication");
    return MethodGuard::RunFlagBody(*this, site, result, [&] {
        VerifyCondition(DtmCondition::SetCommunication);
        CDTMBaseImpl& impl = Implementation("CDTMBase::_SetCommunication");
        impl.SetParentCommunication(held.get());
        SetState(DtmState::CommunicationSet, false, _bstr_t());
        bool prepared = false;
        GuardLogging(GetTag(), MethodGuard::HandlerSite(site), [&] { prepared = Callback_PrepareCommunication(); });
        if (prepared)
            return true;
        // The device refused (or failed): undo what was done.
        impl.SetParentCommunication(nullptr);
        SetState(DtmState::Configured, false, _bstr_t());
        return false;
    });
}

HRESULT CDTMBase::_PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_PrepareToReleaseCommunication");
    return MethodGuard::RunFlagBody(*this, site, result, [&] {
        VerifyCondition(DtmCondition::PrepareToReleaseCommunication);
        RefuseWhenBusy(*this, site);
        bool deviceSignalsLater = false;
        if (!static_cast<IDTMBaseCallback&>(*this).ReleaseCommunication(deviceSignalsLater))
            return false;
        if (!deviceSignalsLater)
            SignalPreparedToReleaseCommunication();
        return true;
    });
}

HRESULT CDTMBase::_ReleaseCommunication(VARIANT_BOOL* result)
{
    return MethodGuard::RunFlagBody(*this, DTM_BODY_SITE("CDTMBase::_ReleaseCommunication"), result, [&] {
        VerifyCondition(DtmCondition::ReleaseCommunication);
        if (!Callback_ReleaseCommunication())
            return false;
        Implementation("CDTMBase::_ReleaseCommunication").SetParentCommunication(nullptr);
        SetState(DtmState::Configured, false, _bstr_t());
        return true;
    });
}

HRESULT CDTMBase::_PrepareToDelete(VARIANT_BOOL* result)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_PrepareToDelete");
    return MethodGuard::RunFlagBody(*this, site, result, [&] {
        VerifyCondition(DtmCondition::PreparedToDelete);
        RefuseWhenBusy(*this, site);
        if (!Callback_PrepareToDelete())
            return false;
        if (GetUIManager().HasUserControls())
            throw CBaseException(FormatLocation(site), FrameworkError::OpenViews, _bstr_t());
        SetState(DtmState::Destroyed, false, _bstr_t());
        return true;
    });
}

HRESULT CDTMBase::_SetLanguage(long languageId, VARIANT_BOOL* result)
{
    return MethodGuard::RunFlagBody(*this, DTM_BODY_SITE("CDTMBase::_SetLanguage"), result, [&] {
        VerifyCondition(DtmCondition::SetLanguage);
        const _bstr_t language(std::to_string(languageId).c_str());
        // A missing and an empty text are the same language.
        if (language.toUtf8() == GetLanguageId().toUtf8())
            return;
        LoadConfiguration(language);
        Implementation("CDTMBase::_SetLanguage").SetLanguageId(language);
        SignalFunctionChanged();
    });
}

HRESULT CDTMBase::_PrepareToRelease(VARIANT_BOOL* result)
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::_PrepareToRelease");
    return MethodGuard::RunFlagBody(*this, site, result, [&] {
        // Not initialised, or already released: nothing left to prepare.
        if (!GetImplementation())
            return true;
        // A DTM still in Up never got a data set (its load failed, or none came): the state
        // machine accepts nothing but a load or a new data set there, yet the frame must be able
        // to let it go. Its release skips the call condition and forces the way to Zombie; there
        // is nothing configured to publish.
        const bool neverStarted = GetState() == DtmState::Up;
        if (!neverStarted)
            VerifyCondition(DtmCondition::PrepareToRelease);
        RefuseWhenBusy(*this, site);
        if (!Terminate())
            return false;
        GetUIManager().Shutdown();
        PublishIfConfigured();
        SetState(DtmState::Zombie, neverStarted, _bstr_t());
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, GetTag(), FormatLocation(site), _bstr_t(DTMBaseTexts::ZombieState),
                        _bstr_t());
        switch (GetReleaseMode()) {
        case 1:
            ReleaseThroughMessageWindow();
            break;
        case 2:
            RunPreparedToReleaseStrategyThread();
            break;
        default:
            SignalPreparedToRelease();
        }
        return true;
    });
}

void CDTMBase::RunPreparedToReleaseStrategyThread()
{
    const CallSite site = DTM_BODY_SITE("CDTMBase::RunPreparedToReleaseStrategyThread");
    // Held until the end: the frame's container and this object.
    const com::ComPtr<IFdtContainer> container = GetFdtContainer();
    const com::ComPtr<IDtm> self = selfReference;
    const _bstr_t systemTag = GetSystemTag();

    // Everything that can fail comes before the DTM terminates: the frame's events marshalled for
    // the thread and the library pinned for it.
    com::ComPtr<IStream> events;
    const bool prepared = GuardLogging(GetTag(), MethodGuard::HandlerSite(site), [&] {
        const com::ComPtr<IDtmEvents> frameEvents = GetDtmEvents();
        const HRESULT marshalled =
            frameEvents ? CoMarshalInterThreadInterfaceInStream(com::uuidOf<IDtmEvents>(), frameEvents.get(),
                                                                 events.put())
                        : E_NOINTERFACE;
        if (FAILED(marshalled))
            throw CBaseException(FormatLocation(site), FrameworkError::ComWrapperException,
                                 MethodGuard::HResultText(marshalled));
        if (const HRESULT pinned = PreparedToReleaseThread::PinOwnModule(); FAILED(pinned))
            throw CBaseException(FormatLocation(site), _bstr_t(DTMBaseTexts::PinModule),
                                 static_cast<DWORD>(pinned & 0xFFFF));
    });
    if (!prepared) {
        // No thread can announce it: the frame hears of the release within the call.
        SignalPreparedToRelease();
        TerminateBase();
        ReleaseSelfReference();
        return;
    }

    TerminateBase();
    ReleaseSelfReference(); // `self` keeps this object alive until the end
    if (PreparedToReleaseThread::Start(events, systemTag))
        return;
    LogException(GetTag(), CBaseException(FormatLocation(site), FrameworkError::ThreadCreationFailed, _bstr_t()));
    // Announced from here instead: in this apartment the stream gives the frame's events back.
    com::ComPtr<IDtmEvents> frameEvents;
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(events.detach(), com::uuidOf<IDtmEvents>(), frameEvents.putVoid())) &&
        frameEvents)
        frameEvents->OnPreparedToRelease(systemTag);
}
