/*
 * Does the work behind CDTMBase: it owns the managers, the state machine, the channel collection
 * and the version extender, and hands itself to them as their access to the DTM. Initialize wires
 * these parts in a fixed order, and Terminate detaches them and lets the frame go. The frame's
 * container and communication are kept as cookies of the global interface table, and the getters
 * turn a cookie back into an interface on demand. Two counters are shared by all instances; the
 * last initialised one to terminate also clears the common schema and language caches.
 */
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/PathUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/VariantT.h"
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "platform/fdt/FdtIds.h"

#include <filesystem>

// Counts the objects whose Initialize ran to its end and whose Terminate has not run yet.
std::atomic<int> CDTMBaseImpl::initializationCount{0};
// Shared by all objects, so Terminate can warn about a count that another DTM still holds; the
// value changes nothing else there.
std::atomic<int> CDTMBaseImpl::frameReferenceCount{0};

namespace {

// A library the satellite may be registered from: an absolute path naming a regular file.
bool IsInstalledLibrary(const _bstr_t& path)
{
    // With the error code, a missing or unreadable file answers false here instead of raising.
    std::error_code error;
    const std::filesystem::path file(path.toUtf8());
    // A relative path is refused because it would depend on the current directory of the host
    // process.
    return file.is_absolute() && std::filesystem::is_regular_file(file, error);
}

} // namespace

CDTMBaseImpl::CDTMBaseImpl() = default;

// Terminates only when nobody did so before, as Terminate clears the flag. The trace asks the
// callback for its tag, so the callback must still be alive here.
CDTMBaseImpl::~CDTMBaseImpl()
{
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::~CDTMBaseImpl"), _bstr_t());
    if (initialized)
        Terminate();
}

void CDTMBaseImpl::Trace(long level, const CallSite& site, const _bstr_t& message, const _bstr_t& details)
{
    GetLogger().Log(level, GetTag(), FormatLocation(site), message, details);
}

// Empty before Initialize has set the callback, so tracing works on an object that was never
// initialised.
_bstr_t CDTMBaseImpl::GetTag()
{
    return callback != nullptr ? callback->GetTag() : _bstr_t();
}

// The callback is set first because traces take their tag from it. The satellite must be
// registered before the customization creates the channel collection from it, and the adapter is
// bound before the persistence manager receives it. An exception on the way leaves the object
// uninitialised and uncounted.
void CDTMBaseImpl::Initialize(IDTMBaseCallback* deviceCallback, IDTMBaseCustomization* dtmCustomization,
                              const void* module, CMessageDecoupler* decoupler)
{
    callback = deviceCallback;
    customization = dtmCustomization;
    messageDecoupler = decoupler;
    linkedDTMList.SetContainerServices(this);
    SelfRegistration(module);
    if (customization != nullptr)
        channelCollection = customization->OnCreateChannelCollection();
    persistenceAdapter.Bind(this, &deviceType);
    persistenceManager.Initialize(this, this, this, callback, &persistenceAdapter);
    // A cross cast: it gives null when the callback's object does not also implement
    // IDTMBaseAccess.
    parameterDocument.Initialize(dynamic_cast<IDTMBaseAccess*>(callback), _bstr_t());
    functionManager.Initialize(this, this, &uiManager, callback);
    uiManager.Initialize(this, this);
    onlineStateObserver.Attach(&stateMachine.GetStateTracker(), this, this, &uiManager);
    // FDT 1.2 applies until SetFdtVersion chooses another.
    versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
    // Counted only now: a DTM whose initialisation failed never terminates as an initialised one.
    initialized = true;
    ++initializationCount;
}

// Drops the container first, then detaches the observer before the triggers of the state tracker
// it listens to are removed. A call without a matching Initialize still runs these steps but
// leaves the shared count alone.
void CDTMBaseImpl::Terminate()
{
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::Terminate"), _bstr_t());
    SetFdtContainer(nullptr);
    onlineStateObserver.Detach();
    stateMachine.GetStateTracker().RemoveAllTriggers();
    if (initialized) {
        // Cleared before counting down, so a second call takes the warning branch and cannot count
        // this object twice.
        initialized = false;
        // With two DTMs initialised, the first to end takes the count from 2 to 1 and the caches
        // stay for the other; the second takes it to 0 and clears them.
        if (--initializationCount == 0) {
            GetXMLLoader().ReleaseSchemaCache();
            GetLanguageSupport().Clear();
        }
    } else {
        Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::Terminate"), DTMBaseTexts::InitializeImbalance);
    }
    if (frameReferenceCount.load() != 0)
        Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::Terminate"), DTMBaseTexts::FrameReferenceImbalance);
    channelCollection = nullptr;
}

// Makes sure that the satellite's channel dictionary can be created, registering its library only
// when a trial creation fails. A null module skips both the trial and the registration.
void CDTMBaseImpl::SelfRegistration(const void* module)
{
    if (module == nullptr)
        return;
    com::ComPtr<IUnknown> dictionary;
    if (SUCCEEDED(CoCreateInstance(fdt::CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   dictionary.putVoid())) &&
        SUCCEEDED(OleRun(dictionary.get())) && dictionary.as<IFdtChannelCollection>())
        return;
    // Releases an object that was created but would not run or lacks the collection interface,
    // before its library is registered again.
    dictionary = nullptr;

    // Stays a failure when neither folder has a usable library or the guarded search ends early,
    // so the check below raises.
    HRESULT result = E_FAIL;
    GuardLogging(GetTag(), DTM_IMPL_SITE(""), [&] {
        // Only absolute paths of the installation folders: the system folder, then the DTM's own.
        for (const _bstr_t& folder : {_bstr_t(DTMBaseTexts::SystemLibraryFolder), GetModuleDirectory(module)}) {
            if (!folder)
                continue;
            const _bstr_t library = CombinePath(folder, DTMBaseTexts::SatelliteLibrary);
            if (!IsInstalledLibrary(library))
                continue;
            const HRESULT registered = com::registerServerLibrary(library.toUtf8());
            // Only a library that cannot be found sends the search on to the next folder. Any
            // other answer ends it: if registering from the system folder fails with
            // E_ACCESSDENIED, the DTM's own folder is not tried.
            if (registered == CO_E_DLLNOTFOUND)
                continue;
            result = registered;
            break;
        }
    });
    if (FAILED(result))
        throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::SelfRegistration")),
                             FrameworkError::ComObjectCreationFailed, _bstr_t());
}

// Keeps the extender when the known version is already in force. An unknown value such as 5 passes
// this test, is traced as a warning and gets a new FDT 1.2 extender.
void CDTMBaseImpl::SetFdtVersion(long version)
{
    if (versionExtender && versionExtender->GetFdtVersion() == static_cast<std::uint32_t>(version) &&
        (version == 0 || version == 1))
        return;
    if (version == 1) {
        versionExtender = std::make_unique<CFdtVersionExtender_1_2_1>(this);
    } else {
        if (version != 0)
            Trace(LOG_LEVEL_WARNING, DTM_IMPL_SITE("CDTMBaseImpl::SetFdtVersion"), DTMBaseTexts::UnknownFdtVersion);
        versionExtender = std::make_unique<CFdtVersionExtender_1_2>(this);
    }
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::SetFdtVersion"),
          _bstr_t(DTMBaseTexts::RunningIn) + (IsFdt121() ? "Fdt 1.2.1" : "Fdt 1.2"));
}

// Replaces the registration of the frame's container; null only removes it, and the schema path
// read earlier stays. Cookie 0 means that no container is registered.
void CDTMBaseImpl::SetFdtContainer(IFdtContainer* container)
{
    // The exchange zeroes the cookie before the revocation, so a stale one is not left behind if
    // revoking raises.
    if (containerCookie != 0)
        GetGIT().RevokeInterface(std::exchange(containerCookie, 0));
    if (container == nullptr)
        return;
    // Registered in the global interface table so that threads of other apartments can get a
    // usable pointer.
    containerCookie = GetGIT().RegisterInterface(container, com::uuidOf<IFdtContainer>());
    BSTR path = nullptr;
    container->GetXMLSchemaPath(&path);
    // Takes over the string the container allocated, without copying; a null path gives an empty
    // text.
    xmlSchemaPath = _bstr_t(path, false);
}

void CDTMBaseImpl::SetParentCommunication(IFdtCommunication* communication)
{
    if (communicationCookie != 0)
        GetGIT().RevokeInterface(std::exchange(communicationCookie, 0));
    if (communication != nullptr)
        communicationCookie = GetGIT().RegisterInterface(communication, com::uuidOf<IFdtCommunication>());
}

void CDTMBaseImpl::SetUserInfo(const _bstr_t& userInformation)
{
    GuardRethrowing(DTM_IMPL_SITE("CDTMBaseImpl::SetUserInfo"), [&] { userInfo.LoadFromXML(userInformation); });
}

void CDTMBaseImpl::SetDeviceType(CDeviceType& type)
{
    Trace(LOG_LEVEL_LIBRARY_TRACE, DTM_IMPL_SITE("CDTMBaseImpl::SetDeviceType"), _bstr_t());
    // Copies into the member instead of keeping a reference: the persistence adapter was bound to
    // the member's address, and the caller's object may go away.
    type.CopyTo(deviceType);
}

// The name is set as the channel's id before the channel enters the collection. An object without
// IFdtChannel may thus get its id and still not be added.
void CDTMBaseImpl::AddChannel(const _bstr_t& name, IUnknown* channel)
{
    const auto edit = channelCollection.as<IFdtChannelCollectionEdit>();
    if (!edit || channel == nullptr)
        return;
    com::ComPtr<IUnknown> object(channel);
    if (const auto configuration = object.as<IChannelConfiguration>())
        configuration->SetChannelId(_bstr_t(name));
    if (const auto fdtChannel = object.as<IFdtChannel>())
        edit->Add(name, fdtChannel.get());
}

void CDTMBaseImpl::RemoveAllChannels()
{
    if (const auto edit = channelCollection.as<IFdtChannelCollectionEdit>())
        edit->RemoveAll();
}

// Without a collection it raises E_POINTER. A failed lookup and a successful one that yields no
// channel both count as not found, so the returned pointer is not null.
com::ComPtr<IFdtChannel> CDTMBaseImpl::FindChannelByName(const _bstr_t& name)
{
    if (!channelCollection)
        throw _com_error(E_POINTER);
    com::ComPtr<IFdtChannel> channel;
    if (FAILED(channelCollection->Item(_variant_t(name), channel.put())) || !channel)
        throw CBaseException(FormatLocation(DTM_IMPL_SITE("CDTMBaseImpl::FindChannelByName")),
                             FrameworkError::ChannelObjectNotFound, _bstr_t());
    return channel;
}

// Null while no container is registered; otherwise the table supplies a pointer for the calling
// thread's apartment.
com::ComPtr<IFdtContainer> CDTMBaseImpl::GetFdtContainer()
{
    return containerCookie == 0 ? nullptr : GetGIT().GetInterface<IFdtContainer>(containerCookie);
}

com::ComPtr<IFdtCommunication> CDTMBaseImpl::GetFdtCommunication()
{
    return communicationCookie == 0 ? nullptr : GetGIT().GetInterface<IFdtCommunication>(communicationCookie);
}

// SetFdtContainer registers only the container, so this and the other event interfaces are queried
// at each call and not kept under cookies of their own.
com::ComPtr<IDtmEvents> CDTMBaseImpl::GetDtmEvents()
{
    return QueryContainer<IDtmEvents>();
}

com::ComPtr<IDtmEvents2> CDTMBaseImpl::GetDtmEvents2()
{
    return QueryContainer<IDtmEvents2>();
}

com::ComPtr<IDtmScanEvents> CDTMBaseImpl::GetFrameInterface()
{
    return QueryContainer<IDtmScanEvents>();
}

com::ComPtr<IDtmAuditTrailEvents> CDTMBaseImpl::GetDtmAuditTrailEvents()
{
    return QueryContainer<IDtmAuditTrailEvents>();
}
