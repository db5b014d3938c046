// The device core's construction, start-up and termination, its DTM-information, tag and
// parameter-document hooks, its state observer and the channel callbacks.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/device/BusParametersTexts.h"

#include "implementation/dtm/core/CoreTexts.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtm/core/OsmarelIds.h"
#include "implementation/dtm/device/ChildValidation.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocument.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "implementation/dtmbaselibrary/documents/BusAddressList.h"
#include "implementation/dtmbaselibrary/documents/DtmDevice.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtChannel.h"

using namespace coretexts;
using namespace osmarel;

namespace {

// Wires the device parts together and connects them to the DTM base through its hooks. The
// constructor links settings, configuration model, job handler, adapter and child validation;
// OnInitialize then starts the queues, opens the pipe, registers persistence, functions and state
// triggers, and creates the channel. From there the base drives the code: state changes arrive in
// OnStateChanged, and channel callbacks are translated into the device's own child types and
// passed to childValidation. Terminate stops the device threads and the pipe, while the job
// handler's timer and queues run until the destructor.
std::uint32_t Milliseconds(std::uint32_t ticks)
{
    // The product is unsigned 32-bit and wraps around if a tick count from the settings is too
    // large.
    return ticks * static_cast<std::uint32_t>(CJobHandler::TickIntervalMs);
}

} // namespace

CDTMCoreImpl::CDTMCoreImpl() : CDTMCoreImpl(std::make_unique<CDTMSettings>()) {}

CDTMCoreImpl::CDTMCoreImpl(const _bstr_t& libraryFile) : CDTMCoreImpl(std::make_unique<CDTMSettings>(libraryFile)) {}

// Members are constructed in the order of their declaration in the class, not of this list.
// settingsOwner has to be declared before settings, which refers to its object, and settings
// before adapter, whose four timeouts are read from it. Several members receive pointers or
// references to others that may not be constructed yet, so their constructors must not use them.
CDTMCoreImpl::CDTMCoreImpl(std::unique_ptr<CDTMSettings> ownSettings)
    : container(*this),
      notifier(*this),
      settingsOwner(std::move(ownSettings)),
      settings(*settingsOwner),
      configurationModel(&container, &adapter),
      jobHandler(this, this, &adapter, &configurationModel, &settings),
      adapter(this, Milliseconds(settings.GetScanTimeoutTicks()), Milliseconds(settings.GetConnectTimeoutTicks()),
              Milliseconds(settings.GetDisconnectTimeoutTicks()), Milliseconds(settings.GetDataExchangeTimeoutTicks())),
      childValidation(std::make_unique<CChildValidation>(configurationModel, container, *this, persistence, &notifier)),
      persistence(*this)
{
}

CDTMCoreImpl::~CDTMCoreImpl()
{
    // Every thread that uses the adapter ends before the adapter does: the shutdown thread, the
    // adapter's reader and the device's workers, then the job handler's queues and timer.
    JoinShutdownThread();
    // Terminate may already have made this call and the join before it, so both have to tolerate a
    // second run.
    StopDeviceThreadsAndPipe();
    // The timer is stopped before the queues.
    jobHandler.StopTimeoutTimer();
    jobHandler.StopQueues();
}

// ---- Hooks of the DTM base

void CDTMCoreImpl::LoadConfiguration(const _bstr_t& language)
{
    CLanguageSupport& languageSupport = GetLanguageSupport();
    // The language file is read only when the language really changes; asking again for the
    // current one costs nothing.
    if (languageSupport.GetLanguage() != language)
        languageSupport.SetLanguageFromFile(settings.GetLanguageFilePath(language), language, false);
    // Comes after the texts are loaded, so that whoever reads the functions again finds the new
    // language. Without an implementation object there is nobody to signal yet.
    if (GetImplementation() != nullptr && GetLanguageId() != language)
        SignalFunctionChanged();
}

bool CDTMCoreImpl::AcceptDeviceType(CDeviceType& deviceType)
{
    // An exception during the check counts as a refusal, so the caller only ever sees true or
    // false.
    try {
        return settings.IsDeviceTypeSupported(deviceType.GetVerInfo_Name());
    } catch (...) {
        return false;
    }
}

void CDTMCoreImpl::Callback_GetDTMInformation(CDTMInformationDocumentImpl& document)
{
    // Keeps the failure beyond the catch block, so that the error can first be signalled in the
    // user's language and then thrown on to the caller. The successful path returns from inside
    // the try block.
    CBaseException kept;
    DTM_TRY
    {
        settings.LoadDTMInformation(document);
        return;
    }
    DTM_CATCH_KEEP(kept, GetDTMInformationLocation)
    SignalError(GetLanguageText(ErrorLoadingDTMInformation));
    throw kept;
}

void CDTMCoreImpl::GetClassId(GUID* classId)
{
    if (classId != nullptr)
        *classId = osmarel::CLSID_DTMCore;
}

void CDTMCoreImpl::GetLoggerConfiguration()
{
    settings.ConfigureLogger();
}

void CDTMCoreImpl::OnInitialize(CDeviceType& deviceType)
{
    // The queues run and the callbacks are set before the pipe opens, so whatever the adapter
    // reports from then on finds its receiver ready.
    jobHandler.StartQueues();
    adapter.SetCallbacks(&jobHandler, this);
    // A pipe that stays closed does not stop the start-up: communication and functions check it.
    GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::OnInitialize"),
                 [&] { adapter.OpenPipe(settings.GetRetries(), settings.GetRetryTimeOut()); });
    // A project saved in another language stores that language's text for "no interface chosen".
    GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::OnInitialize"), [&] {
        configurationModel.GetBusParameters().SetUnchosenBoardNames(
            settings.GetTextInEveryLanguage(_bstr_t(busparameters::kBoardNameNotInitialized)));
    });
    // The first argument is true unless the DTM is already in state Up.
    configurationModel.Initialize(GetState() != DtmState::Up, &notifier);
    // The device type's name serves as the first tag; Callback_SetParameterDocument replaces it
    // when a document brings a different one.
    tag.SetValue(deviceType.GetVerInfo_Name());
    persistence.AddFrameworkPersistence(tag);
    configurationModel.RegisterPersistence(persistence);
    RegisterFunctions();
    CStateTracker& tracker = GetStateMachine().GetStateTracker();
    // The three transitions that OnStateChanged handles all end in Configured or CommunicationSet,
    // so these two triggers are enough.
    tracker.AddTrigger(DtmState::Configured, this);
    tracker.AddTrigger(DtmState::CommunicationSet, this);
    CreateChannel();
}

void CDTMCoreImpl::CreateChannel()
{
    com::ComPtr<IFdtChannel> channel;
    // The qualification is required, because this class's CreateChannel without parameters hides
    // the base's function of the same name.
    CDTMBase::CreateChannel(channel.put(), ChannelProperties, this, &jobHandler, this, ChannelJobHandlerArgument);
    com::ComPtr<IChannelConfiguration> configuration;
    com::check(channel.as(configuration));
    if (!configuration)
        com::check(E_POINTER);
    // The protocol is entered before AddChannel, so the DTM never lists a channel without it. If a
    // check throws, the channel is released and not added.
    com::check(configuration->AddSupportedProtocol(_bstr_t(ProtocolId), _bstr_t(ProtocolName)));
    AddChannel(_bstr_t(ChannelTag), channel.get());
}

_bstr_t CDTMCoreImpl::GetTag()
{
    return tag.GetValue();
}

bool CDTMCoreImpl::Terminate()
{
    JoinShutdownThread();
    StopDeviceThreadsAndPipe();
    return true;
}

void CDTMCoreImpl::SetBusInformation(CDTMParameterDocument& document)
{
    CMasterSlaveBusInfo busInformation;
    busInformation.SetBusMasterConfigurationPart(_bstr_t(""));
    // Only the low byte is kept: 126 stays 126, while 258 (0x102) would become 2.
    busInformation.SetBusAddress(static_cast<BYTE>(configurationModel.GetStationAddress() & 0xFF));
    document.SetBusInformation(busInformation);
}

bool CDTMCoreImpl::Callback_SetParameterDocument(CDTMParameterDocument& document)
{
    // Comes first, so a refused document leaves the tag unchanged.
    if (document.HasExportedVariables())
        throw CBaseException(DTM_LOCATION("CDTMCoreImpl::Callback_SetParameterDocument"),
                             _bstr_t(ExportedVariablesText), _bstr_t());
    const _bstr_t newTag = document.GetTag();
    if (newTag != tag.GetValue())
        tag.SetValue(newTag);
    return true;
}

void CDTMCoreImpl::FillDTMInformation(const _bstr_t& key, VARIANT* value)
{
    if (value == nullptr)
        return;
    // Frees what the caller's VARIANT held, so it must arrive initialised. It is VT_EMPTY
    // afterwards and stays so for an unknown key, which is how the caller can tell that nothing
    // was found.
    VariantClear(value);
    _bstr_t text;
    bool known = true;
    if (key == _bstr_t(ItemTag)) {
        text = tag.GetValue();
    } else if (key == _bstr_t(ItemCompanyLogoPath)) {
        text = settings.GetImagePath(_bstr_t(CompanyImage));
    } else if (key == _bstr_t(ItemDeviceImagePath)) {
        text = settings.GetImagePath(_bstr_t(DeviceImage));
    } else if (key == _bstr_t(ItemDeviceCategory)) {
        text = GetLanguageText(DeviceCategoryKey);
    } else if (key == _bstr_t(ItemAboutViewUrl)) {
        text = settings.GetDllFolder() + _bstr_t(AboutViewSeparator) + settings.GetProductPage();
    } else if (key == _bstr_t(ItemCopyright)) {
        text = settings.GetCopyrightText();
    } else if (key == _bstr_t(ItemDTMName) || key == _bstr_t(ItemDTMVersion)) {
        const msxml::XmlNode information = settings.LoadDTMInformationTemplate();
        // Without a template the value stays VT_EMPTY, the same answer as for an unknown key.
        if (!information)
            return;
        text = CXMLUtilities::GetNodeValue(information, _bstr_t(key == _bstr_t(ItemDTMName) ? DTMNameQuery : DTMVersionQuery),
                                           false);
    } else {
        known = false;
    }
    if (!known)
        return;
    value->vt = VT_BSTR;
    // copy() allocates a separate string that belongs to the caller, who frees it with the
    // VARIANT; text releases its own on return.
    value->bstrVal = text.copy();
}

void CDTMCoreImpl::OnChildChanged(const _bstr_t& childSystemTag)
{
    const std::unique_ptr<IChildDtmProxy> child = container.CreateProxy(childSystemTag);
    // The model takes the child's new data before the data set is published and the control is
    // told, so both follow the updated state.
    configurationModel.UpdateChild(*child);
    LockPublishUnlockSequence();
    notifier.NotifyUserControl(_bstr_t(Bremiton), static_cast<std::uint32_t>(g_notifyChildChanged), childSystemTag);
}

// ---- State observer

void CDTMCoreImpl::OnStateChanged(long oldState, long newState, const _bstr_t&)
{
    // Function entries can be tied to having or lacking communication, so gaining and losing it
    // both change what is offered.
    if ((oldState == DtmState::Configured && newState == DtmState::CommunicationSet) ||
        (oldState == DtmState::CommunicationSet && newState == DtmState::Configured)) {
        SignalFunctionChanged();
    } else if (oldState == DtmState::Running && newState == DtmState::Configured) {
        configurationModel.CheckStoredBoardName();
    }
}

// ---- Channel callbacks: the children below the channel

void CDTMCoreImpl::OnChildAddedOrRemoved(const _bstr_t& channelId, CDTMProxy& child, bool added)
{
    // The device part knows children only as IChildDtmProxy, so one is made from the system tag.
    // It is destroyed when this method returns, and childValidation must not keep a reference to
    // it.
    const std::unique_ptr<IChildDtmProxy> proxy = container.CreateProxy(child.GetSystemTag());
    childValidation->OnChildAddedOrRemoved(channelId, *proxy, added);
}

bool CDTMCoreImpl::Callback_ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding)
{
    const std::unique_ptr<IChildDtmProxy> proxy = container.CreateProxy(child.GetSystemTag());
    return childValidation->Callback_ValidateChild(channelId, *proxy, adding);
}

void CDTMCoreImpl::Callback_SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices)
{
    std::vector<ChildAddressEntry> entries;
    for (unsigned int index = 0; index < devices.GetCount(); ++index) {
        const CDtmDevice* device = devices.GetDtmDeviceAt(index);
        // Skipped devices leave no gap: three devices with a null second one give two entries. A
        // device without addresses still gets an entry, with an empty list.
        if (device == nullptr)
            continue;
        CBusAddressList addresses;
        device->GetBusAddressList(addresses);
        ChildAddressEntry entry{device->GetSystemTag(), {}};
        for (unsigned int n = 0; n < addresses.GetCount(); ++n)
            entry.busAddresses.push_back(addresses.GetAt(n));
        entries.push_back(std::move(entry));
    }
    // Called even when entries is empty, so childValidation also learns of a list without devices.
    childValidation->Callback_SetChildrenAddresses(channelId, entries);
}
