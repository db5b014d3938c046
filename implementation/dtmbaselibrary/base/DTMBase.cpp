/*
 * Fronts a DTM object and hands most calls to one CDTMBaseImpl, which Initialize creates and
 * TerminateBase destroys. Outside that span, calls that go through Implementation() throw
 * ClassNotInitialized, while notifications are dropped and the interface getters answer null. The
 * object can also hold a reference to itself and a message window. On release the window is closed
 * first; its destruction calls OnDecoupledWindowDestroyed, which runs AsynchronousReleaseDTM to
 * signal, terminate and finally drop the self reference.
 */
#include "implementation/dtmbaselibrary/base/DTMBase.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/MessageDecoupler.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/communication/Channel.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IFdtChannel.h"

#include <utility>

CDTMBase::CDTMBase() = default;

CDTMBase::~CDTMBase()
{
    // The device part is gone: no tag to ask for.
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, _bstr_t(), FormatLocation(DTM_BODY_SITE("CDTMBase::~CDTMBase")),
                    _bstr_t(), _bstr_t());
    selfReference = nullptr;
}

// Gate for calls that make no sense without the implementation. The caller passes its own name, so
// the exception's location tells which method was called before Initialize or after TerminateBase.
CDTMBaseImpl& CDTMBase::Implementation(const char* method) const
{
    if (!implementation)
        throw CBaseException(FormatLocation(_bstr_t(method), DTMBaseTexts::BaseFile, __LINE__),
                             FrameworkError::ClassNotInitialized, _bstr_t());
    return *implementation;
}

// --- Life of the object -------------------------------------------------------------------------

bool CDTMBase::Initialize(const void* module, IDtm* self)
{
    // With a self pointer the object keeps itself alive until the release sequence drops
    // selfReference. The decoupler has to exist before InitializeImplementation runs, because that
    // call hands it on to the implementation.
    if (self != nullptr) {
        CreateMessageDecoupler();
        selfReference = self;
        releaseMode = 1;
    }
    const bool initialized = InitializeImplementation(module);
    // Both release means were set up before the implementation, so a failed start has to take them
    // back; otherwise the self reference would keep the object alive.
    if (!initialized && self != nullptr)
        DropReleaseMeans();
    return initialized;
}

bool CDTMBase::Initialize(const void* module)
{
    // Mode 2 makes InitializeImplementation pass a null decoupler. This overload takes no self
    // reference, so the object's life stays in the hands of whoever holds it.
    releaseMode = 2;
    return InitializeImplementation(module);
}

bool CDTMBase::InitializeImplementation(const void* module)
{
    bool result = false;
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        GetLoggerConfiguration();
        auto made = std::make_unique<CDTMBaseImpl>();
        made->Initialize(this, this, module, releaseMode == 2 ? nullptr : messageDecoupler);
        // The member is set only after the new object's own Initialize has returned. If that
        // throws, the half-built object is discarded; and calls it makes back into this class
        // meanwhile do not reach it through Implementation() yet.
        implementation = std::move(made);
        // From here on the answer is true, even if the language or configuration steps below fail.
        // A failure before this line leaves it false, which makes the overload with a self pointer
        // undo its release means.
        result = true;
        // A null language is replaced by the default, and the same text then goes to both
        // LoadConfiguration and the implementation, so the two agree.
        _bstr_t language = GetLanguageSupport().GetLanguage();
        if (!language)
            language = DTMBaseTexts::DefaultLanguage;
        LoadConfiguration(language);
        implementation->SetLanguageId(language);
    });
    // Traced at the end, after the work.
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::Initialize"));
    return result;
}

void CDTMBase::CreateMessageDecoupler()
{
    // The unique_ptr owns the decoupler only until its window exists. If Create fails, the object
    // is deleted here and the member stays unset, which ReleaseThroughMessageWindow answers by
    // releasing directly.
    auto decoupler = std::make_unique<CMessageDecoupler>();
    if (decoupler->Create(this))
        messageDecoupler = decoupler.release(); // deletes itself when its window is gone
}

void CDTMBase::DropReleaseMeans()
{
    // Its creator gives such a DTM up: nothing will ever close the window or release the self
    // reference. The window goes now, on its own thread, without calling this object back.
    if (messageDecoupler != nullptr) {
        // The member is emptied before the window goes, since the decoupler deletes itself and the
        // pointer would dangle.
        CMessageDecoupler* decoupler = std::exchange(messageDecoupler, nullptr);
        // Detached first, because DestroyWindow delivers its messages before it returns and would
        // otherwise reach this object. DestroyWindow works only on the thread that created the
        // window, hence the fallback to Close.
        decoupler->SetReceiver(nullptr);
        // The decoupler deletes itself with its window.
        if (!DestroyWindow(decoupler->GetWindow()))
            decoupler->Close();
    }
    // Stays last: should this be the final reference, no member may be touched afterwards.
    selfReference = nullptr;
}

// Closes the window without setting releasePending, so this call by itself starts no release;
// OnDecoupledWindowDestroyed then just clears the pointers. The member stays set until that
// callback arrives.
void CDTMBase::CloseMessageDecoupler()
{
    if (messageDecoupler != nullptr)
        messageDecoupler->Close();
}

void CDTMBase::ReleaseThroughMessageWindow()
{
    // Set before Close, so the destruction callback finds the flag however early it arrives.
    releasePending = true;
    // Without a window to close (never made, or the post failed) the release cannot wait for it.
    if (messageDecoupler == nullptr || !messageDecoupler->Close())
        AsynchronousReleaseDTM();
}

void CDTMBase::AsynchronousReleaseDTM()
{
    // Cleared first, so that a window destroyed later does not start the release a second time.
    // This matters when the release ran directly because Close had failed.
    releasePending = false;
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::AsynchronousReleaseDTM"));
    // The signal travels through the implementation, so it has to precede TerminateBase;
    // afterwards DTM_NOTIFY would drop it silently.
    SignalPreparedToRelease();
    TerminateBase();
    ReleaseSelfReference(); // the last statement: this object may be gone afterwards
}

void CDTMBase::TerminateBase()
{
    MethodGuard::TraceEntry(*this, DTM_BODY_SITE("CDTMBase::Terminate"));
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("")), [&] {
        if (implementation) {
            // Terminate runs while the member is still set, so calls coming back into this object
            // during it still find the implementation. Once it has been reset, a further
            // TerminateBase only writes its trace.
            implementation->Terminate();
            implementation.reset();
        }
    });
}

void CDTMBase::ReleaseSelfReference()
{
    selfReference = nullptr;
}

void CDTMBase::SetFdtVersion(long version)
{
    Implementation("CDTMBase::SetFdtVersion").SetFdtVersion(version);
}

void CDTMBase::AddFrameSchemaPath()
{
    // Needs a preceding Initialize. A null path adds nothing; any other goes to the loader that
    // the whole process shares, so its effect is not limited to this DTM.
    const _bstr_t path = Implementation("CDTMBase::AddFrameSchemaPath").GetXmlSchemaPath();
    if (!!path)
        GetXMLLoader().AddSchemaDirectory(path, true);
}

void CDTMBase::LockPublishUnlockSequence()
{
    GuardLogging(GetTag(), MethodGuard::HandlerSite(DTM_BODY_SITE("CDTMBase::LockPublishUnlockSequence")), [&] {
        CPersistenceManager& manager = GetPersistenceManager();
        // Without the lock nothing is published, and nothing is unlocked either, because this call
        // then has no lock to give back.
        if (!manager.LockDataSet())
            return;
        try {
            manager.Publish(true, false);
        } catch (...) {
            // The lock is returned on the failing path as well, before the exception goes on to
            // the surrounding guard. Without this a failed publish would leave the data set
            // locked.
            manager.UnlockDataSet();
            throw;
        }
        manager.UnlockDataSet();
    });
}

void CDTMBase::PublishIfConfigured()
{
    // In any other state nothing is published. GetState is called outside the guard of
    // LockPublishUnlockSequence, so without an implementation ClassNotInitialized reaches the
    // caller.
    if (GetState() == DtmState::Configured)
        LockPublishUnlockSequence();
}

CUIManager& CDTMBase::GetUIManager()
{
    return Implementation("CDTMBase::GetUIManager").GetUIManager();
}

// The reference comes from the implementation, which TerminateBase destroys, so fetch it anew
// instead of keeping it.
CPersistenceManager& CDTMBase::GetPersistenceManager()
{
    return Implementation("CDTMBase::GetPersistenceManager").GetPersistenceManager();
}

// Throws without an implementation instead of answering false, so false is the persistence
// manager's own answer.
bool CDTMBase::IsDataSetDirty()
{
    return GetPersistenceManager().IsDirty();
}

IRepository& CDTMBase::GetDataSetRepository()
{
    return GetPersistenceManager().GetRepository();
}

// Takes the same lock as LockPublishUnlockSequence, directly at the persistence manager, while
// LockDataSet asks the implementation. After true, the caller has to call UnlockDataSetAfterChange
// on its failing paths too.
bool CDTMBase::LockDataSetForChange()
{
    return GetPersistenceManager().LockDataSet();
}

void CDTMBase::UnlockDataSetAfterChange()
{
    GetPersistenceManager().UnlockDataSet();
}

CDTMStateMachine& CDTMBase::GetStateMachine()
{
    return Implementation("CDTMBase::GetStateMachine").GetStateMachine();
}

CDeviceType& CDTMBase::GetDeviceType()
{
    return Implementation("CDTMBase::GetDeviceType").GetDeviceType();
}

CUserInfo& CDTMBase::GetUserInfo()
{
    return Implementation("CDTMBase::GetUserInfo").GetUserInfo();
}

// --- IDTMNotification: to the implementation object --------------------------------------------

#define DTM_NOTIFY(call)                                                                                         \
    do {                                                                                                         \
        if (implementation)                                                                                      \
            implementation->call;                                                                                \
    } while (false)

// Like the other void notifications, this one does nothing without an implementation, and the
// caller gets no sign that the event was dropped.
void CDTMBase::SignalParameterChanged()
{
    DTM_NOTIFY(SignalParameterChanged());
}

// False also stands for a missing implementation, so a caller cannot tell a refused save from a
// DTM that is not initialized.
bool CDTMBase::SignalSaveRequest()
{
    return implementation && implementation->SignalSaveRequest();
}

void CDTMBase::SignalFunctionChanged()
{
    DTM_NOTIFY(SignalFunctionChanged());
}

void CDTMBase::SignalFunctionFinished(const _bstr_t& invokeId, bool success)
{
    DTM_NOTIFY(SignalFunctionFinished(invokeId, success));
}

void CDTMBase::SignalApplicationClosed(const _bstr_t& invokeId)
{
    DTM_NOTIFY(SignalApplicationClosed(invokeId));
}

// AsynchronousReleaseDTM sends this while the implementation still exists; called after
// TerminateBase it has no effect.
void CDTMBase::SignalPreparedToRelease()
{
    DTM_NOTIFY(SignalPreparedToRelease());
}

void CDTMBase::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    DTM_NOTIFY(SignalScanResponse(invokeId, response));
}

void CDTMBase::SignalError(const _bstr_t& message)
{
    DTM_NOTIFY(SignalError(message));
}

void CDTMBase::SignalOnlineStateChanged(bool online)
{
    DTM_NOTIFY(SignalOnlineStateChanged(online));
}

void CDTMBase::SignalPreparedToReleaseCommunication()
{
    DTM_NOTIFY(SignalPreparedToReleaseCommunication());
}

void CDTMBase::SignalProgress(const _bstr_t& title, std::uint16_t percent, bool show)
{
    DTM_NOTIFY(SignalProgress(title, percent, show));
}

void CDTMBase::SignalUploadFinished(const _bstr_t& invokeId, bool success)
{
    DTM_NOTIFY(SignalUploadFinished(invokeId, success));
}

void CDTMBase::SignalDownloadFinished(const _bstr_t& invokeId, bool success)
{
    DTM_NOTIFY(SignalDownloadFinished(invokeId, success));
}

void CDTMBase::SignalPrint(long functionId, bool checkPrintable)
{
    DTM_NOTIFY(SignalPrint(functionId, checkPrintable));
}

// As with SignalSaveRequest, false can mean that there is no implementation, so a started
// transaction may be assumed only on true.
bool CDTMBase::SignalAuditTrailTransaction(bool start)
{
    return implementation && implementation->SignalAuditTrailTransaction(start);
}

void CDTMBase::SignalAuditTrailEvent(const _bstr_t& auditTrail)
{
    DTM_NOTIFY(SignalAuditTrailEvent(auditTrail));
}

void CDTMBase::SignalExtensionEvent1(const _bstr_t& first, const _bstr_t& second)
{
    DTM_NOTIFY(SignalExtensionEvent1(first, second));
}

void CDTMBase::SignalExtensionEvent4(const _bstr_t& first, const _bstr_t& second)
{
    DTM_NOTIFY(SignalExtensionEvent4(first, second));
}

void CDTMBase::SignalExtensionEvent3(const _bstr_t& first, const _bstr_t& second)
{
    DTM_NOTIFY(SignalExtensionEvent3(first, second));
}

// --- IContainerServices ------------------------------------------------------------------------

bool CDTMBase::OpenActiveXRequest(const _bstr_t& functionCall)
{
    return Implementation("CDTMBase::OpenActiveXRequest").OpenActiveXRequest(functionCall);
}

bool CDTMBase::CloseActiveXRequest(const _bstr_t& invokeId, bool asynchronous)
{
    return Implementation("CDTMBase::CloseActiveXRequest").CloseActiveXRequest(invokeId, asynchronous);
}

bool CDTMBase::LockDataSet()
{
    return Implementation("CDTMBase::LockDataSet").LockDataSet();
}

bool CDTMBase::UnlockDataSet()
{
    return Implementation("CDTMBase::UnlockDataSet").UnlockDataSet();
}

com::ComPtr<IUnknown> CDTMBase::GetDTMForSystemTag(const _bstr_t& systemTag)
{
    return Implementation("CDTMBase::GetDTMForSystemTag").GetDTMForSystemTag(systemTag);
}

bool CDTMBase::ReleaseDTMForSystemTag(const _bstr_t& systemTag)
{
    return Implementation("CDTMBase::ReleaseDTMForSystemTag").ReleaseDTMForSystemTag(systemTag);
}

bool CDTMBase::IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId)
{
    return Implementation("CDTMBase::IsProtocolRequired").IsProtocolRequired(childSystemTag, protocolId);
}

void CDTMBase::GetLinkedDTMs(const _bstr_t& first, const _bstr_t& second, std::vector<_bstr_t>& systemTags)
{
    Implementation("CDTMBase::GetLinkedDTMs").GetLinkedDTMs(first, second, systemTags);
}

_bstr_t CDTMBase::UserDialog(const _bstr_t& userMessage)
{
    return Implementation("CDTMBase::UserDialog").UserDialog(userMessage);
}

// Null before Initialize and after TerminateBase, unlike the neighbouring container services,
// which throw; callers have to test the pointer.
com::ComPtr<IFdtContainer> CDTMBase::GetFdtContainer()
{
    return implementation ? implementation->GetFdtContainer() : nullptr;
}

void CDTMBase::GetChildren(const _bstr_t& channelName, std::vector<_bstr_t>& systemTags)
{
    Implementation("CDTMBase::GetChildren").GetChildren(channelName, systemTags);
}

void CDTMBase::DeleteChild(const _bstr_t& channelName, const _bstr_t& childSystemTag)
{
    Implementation("CDTMBase::DeleteChild").DeleteChild(channelName, childSystemTag);
}

_bstr_t CDTMBase::CreateChild(const _bstr_t& channelName, const _bstr_t& description)
{
    return Implementation("CDTMBase::CreateChild").CreateChild(channelName, description);
}

// --- IDTMStatus --------------------------------------------------------------------------------

void CDTMBase::SetState(long state, bool forced, const _bstr_t& extra)
{
    Implementation("CDTMBase::SetState").SetState(state, forced, extra);
}

void CDTMBase::SetDataSetState(long state)
{
    Implementation("CDTMBase::SetDataSetState").SetDataSetState(state);
}

// The argument's type picks the overload: passing 1 lands here and passing true in the bool
// version, and the two reach different overload calls on the implementation. Changing a variable's
// type at a call site can therefore change the path taken.
void CDTMBase::SetIsCommunicating(int mode)
{
    Implementation("CDTMBase::SetIsCommunicating").SetIsCommunicating(mode);
}

void CDTMBase::SetIsCommunicating(bool communicating)
{
    Implementation("CDTMBase::SetIsCommunicating").SetIsCommunicating(communicating);
}

long CDTMBase::GetState()
{
    return Implementation("CDTMBase::GetState").GetState();
}

long CDTMBase::GetDataSetState()
{
    return Implementation("CDTMBase::GetDataSetState").GetDataSetState();
}

bool CDTMBase::VerifyOutgoingCondition(int callbackId)
{
    return Implementation("CDTMBase::VerifyOutgoingCondition").VerifyOutgoingCondition(callbackId);
}

bool CDTMBase::VerifyCondition(int conditionId)
{
    return Implementation("CDTMBase::VerifyCondition").VerifyCondition(conditionId);
}

bool CDTMBase::IsBusy()
{
    return Implementation("CDTMBase::IsBusy").IsBusy();
}

void CDTMBase::SetBusy(bool busy)
{
    Implementation("CDTMBase::SetBusy").SetBusy(busy);
}

// Answers an empty tag instead of throwing, so code that merely labels a message can ask at any
// stage of the object's life.
_bstr_t CDTMBase::GetSystemTag()
{
    return implementation ? implementation->GetSystemTag() : _bstr_t();
}

bool CDTMBase::IsPrivateDialogEnabled()
{
    return Implementation("CDTMBase::IsPrivateDialogEnabled").IsPrivateDialogEnabled();
}

// A setter in spite of its name: it passes the switch on and answers nothing.
void CDTMBase::CanOpenPrivateDialog(bool enabled)
{
    Implementation("CDTMBase::CanOpenPrivateDialog").CanOpenPrivateDialog(enabled);
}

// False covers a missing implementation too, so version checks made before Initialize take the
// path for other versions.
bool CDTMBase::IsFdt121()
{
    return implementation && implementation->IsFdt121();
}

_bstr_t CDTMBase::GetDeviceText()
{
    return Implementation("CDTMBase::GetDeviceText").GetDeviceText();
}

void CDTMBase::SetDeviceText(const _bstr_t& text)
{
    Implementation("CDTMBase::SetDeviceText").SetDeviceText(text);
}

void CDTMBase::SetIsModifiedInDevice(bool modified)
{
    Implementation("CDTMBase::SetIsModifiedInDevice").SetIsModifiedInDevice(modified);
}

bool CDTMBase::GetIsModifiedInDevice()
{
    return Implementation("CDTMBase::GetIsModifiedInDevice").GetIsModifiedInDevice();
}

_bstr_t CDTMBase::GetLanguageId()
{
    return Implementation("CDTMBase::GetLanguageId").GetLanguageId();
}

// --- IFdtInterfaceAccess -----------------------------------------------------------------------

com::ComPtr<IFdtCommunication> CDTMBase::GetFdtCommunication()
{
    return implementation ? implementation->GetFdtCommunication() : nullptr;
}

// Null without an implementation, so an event source has to test the pointer before firing, above
// all during release.
com::ComPtr<IDtmEvents> CDTMBase::GetDtmEvents()
{
    return implementation ? implementation->GetDtmEvents() : nullptr;
}

com::ComPtr<IDtmEvents2> CDTMBase::GetDtmEvents2()
{
    return implementation ? implementation->GetDtmEvents2() : nullptr;
}

// Answers the scan events interface, although the name suggests a more general one.
com::ComPtr<IDtmScanEvents> CDTMBase::GetFrameInterface()
{
    return implementation ? implementation->GetFrameInterface() : nullptr;
}

com::ComPtr<IDtmAuditTrailEvents> CDTMBase::GetDtmAuditTrailEvents()
{
    return implementation ? implementation->GetDtmAuditTrailEvents() : nullptr;
}

// --- IChannelAdministration --------------------------------------------------------------------

void CDTMBase::AddChannel(const _bstr_t& name, IUnknown* channel)
{
    Implementation("CDTMBase::AddChannel").AddChannel(name, channel);
}

void CDTMBase::CreateChannel(IFdtChannel** channel, long properties, CDTMBase* dtmBase, IJobHandlerBase* jobHandler,
                             CChannelCallbackBase* callback, long jobHandlerArgument)
{
    if (channel == nullptr)
        throw _com_error(E_POINTER);
    const com::ComPtr<IUnknown> made = MakeChannel(properties, dtmBase, jobHandler, callback, jobHandlerArgument);
    // A null result is no error: *channel keeps what the caller had in it, so callers should set
    // it to null beforehand.
    if (!made)
        return;
    // The caller owns the reference QueryInterface adds; the one in made goes at the end of this
    // function. E_NOINTERFACE is let through without an exception and, by the COM rules, leaves
    // *channel null, so a normal return does not guarantee a channel.
    const HRESULT hr = made->QueryInterface(com::uuidOf<IFdtChannel>(), reinterpret_cast<void**>(channel));
    if (FAILED(hr) && hr != E_NOINTERFACE)
        throw _com_error(hr);
}

com::ComPtr<IUnknown> CDTMBase::MakeChannel(long properties, CDTMBase* dtmBase, IJobHandlerBase* jobHandler,
                                            CChannelCallbackBase* callback, long jobHandlerArgument)
{
    // The concrete channel class is chosen here; CreateChannel needs no more than an IUnknown that
    // it can query.
    return com::ComPtr<IUnknown>(CChannel::Create(properties, dtmBase, jobHandler, callback, jobHandlerArgument));
}

com::ComPtr<IFdtChannelCollection> CDTMBase::GetChannelCollection()
{
    return implementation ? implementation->GetChannelCollection() : nullptr;
}

void CDTMBase::RemoveAllChannels()
{
    Implementation("CDTMBase::RemoveAllChannels").RemoveAllChannels();
}

// --- IDecoupledMessages, IDTMBaseCustomization -------------------------------------------------

void CDTMBase::OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != CMessageDecoupler::CallMessage)
        return;
    // Taken before the implementation is tested, so the text carried by the message is collected
    // even after TerminateBase, when no request is left to close. The close is then asked for with
    // asynchronous false, as the call has already been decoupled by the window message.
    const _bstr_t invokeId = CMessageDecoupler::TakeTextPayload(wParam);
    if (implementation)
        implementation->CloseActiveXRequest(invokeId, false);
}

void CDTMBase::OnDecoupledWindowDestroyed()
{
    // The window deletes itself; the release sequence of mode 1 follows the life-cycle methods.
    messageDecoupler = nullptr;
    // InitializeImplementation gave the implementation the same pointer, so it has to forget it as
    // well or it would go on using a deleted decoupler.
    if (implementation)
        implementation->SetMessageDecoupler(nullptr);
    // Stays last, because the release can destroy this object. If the window went for another
    // reason than a pending release, the object lives on without a decoupler.
    if (releasePending)
        AsynchronousReleaseDTM();
}

com::ComPtr<IFdtChannelCollection> CDTMBase::OnCreateChannelCollection()
{
    com::ComPtr<IUnknown> dictionary;
    com::ComPtr<IFdtChannelCollection> collection;
    // CLSCTX_ALL also admits a server in another process; OleRun puts the object into its running
    // state before the collection interface is requested.
    if (SUCCEEDED(CoCreateInstance(fdt::CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   dictionary.putVoid())) &&
        SUCCEEDED(OleRun(dictionary.get())))
        dictionary.as(collection);
    // One test covers a failed creation, a failed OleRun and an object without the collection
    // interface, since each leaves the pointer empty. Callers therefore get a usable collection or
    // an exception, not null.
    if (!collection)
        throw CBaseException(FormatLocation(DTM_BODY_SITE("CDTMBase::OnCreateChannelCollection")),
                             FrameworkError::ComObjectCreationFailed, DTMBaseTexts::ChannelDictionaryName);
    return collection;
}
