// The forwarders of CDTMCore and its class factory. Every method hands its arguments unchanged to
// its body and answers the body's HRESULT; the bodies run inside their guards, so no exception
// leaves a COM method.
#include "implementation/dtm/core/DTMCore.h"

#include "platform/com/ComPtr.h"

#include <new>

// The framework bodies of the DTM base.
#define DTMCORE_FORWARD_TO_BASE(body, ...) return static_cast<CDTMBase&>(core).body(__VA_ARGS__)

// Exposes one core object through the COM interfaces of CDTMCore. Creation runs from
// CDTMCoreClassFactory::create to CreateInstance, which builds the object with com::createObject;
// FinalConstruct then initialises the DTM base that the other methods work on. The forwarders keep
// no state and check no arguments: a call goes straight to a body of core or, through
// DTMCORE_FORWARD_TO_BASE, to one looked up in CDTMBase. Load is the one forwarder that adds a
// step after its body.
HRESULT CDTMCore::FinalConstruct()
{
    // Holds the reference that QueryInterface adds until this function ends. Initialize receives a
    // plain pointer, so that reference is not handed over.
    com::ComPtr<IDtm> self;
    // The cast names one of the many base interfaces that each bring their own QueryInterface.
    const HRESULT hr = static_cast<IDTMCore*>(this)->QueryInterface(com::uuidOf<IDtm>(), self.putVoid());
    // E_NOINTERFACE does not end the construction: self is then null and Initialize decides. Other
    // failures go back to the creator as they are.
    if (FAILED(hr) && hr != E_NOINTERFACE)
        return hr;
    // Any address inside the library names the module (the folder of the satellite server).
    return core.Initialize(reinterpret_cast<const void*>(&osmarel::CLSID_DTMCore), self.get()) ? S_OK : E_FAIL;
}

// ---- IDtm
HRESULT CDTMCore::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    // The outcome has two parts, the HRESULT and the flag in result. Neither is looked at here,
    // and a null pointer would reach the body as it is.
    return core._Environment(systemTag, container, result);
}
HRESULT CDTMCore::InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    return core._InitNew(deviceType, result);
}
HRESULT CDTMCore::Config(BSTR userInformation, VARIANT_BOOL* result)
{
    return core._Config(userInformation, result);
}
HRESULT CDTMCore::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    return core._SetCommunication(communication, result);
}
HRESULT CDTMCore::PrepareToRelease(VARIANT_BOOL* result)
{
    return core._PrepareToRelease(result);
}
HRESULT CDTMCore::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    return core._PrepareToReleaseCommunication(result);
}
HRESULT CDTMCore::ReleaseCommunication(VARIANT_BOOL* result)
{
    return core._ReleaseCommunication(result);
}
HRESULT CDTMCore::PrepareToDelete(VARIANT_BOOL* result)
{
    return core._PrepareToDelete(result);
}
HRESULT CDTMCore::SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    return core._SetLanguage(languageId, result);
}
HRESULT CDTMCore::GetFunctions(BSTR operationPhase, BSTR* functions)
{
    // The macro contains the return, so nothing after it would run. Its cast starts the name
    // lookup in CDTMBase, so a member of CDTMCoreImpl with the same name cannot hide the framework
    // body; a virtual body would still reach its override.
    DTMCORE_FORWARD_TO_BASE(_GetFunctions, operationPhase, functions);
}
HRESULT CDTMCore::InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result)
{
    DTMCORE_FORWARD_TO_BASE(_InvokeFunctionRequest, invokeId, functionCall, result);
}
HRESULT CDTMCore::PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    DTMCORE_FORWARD_TO_BASE(_PrivateDialogEnabled, enabled, result);
}

// ---- IDtmActiveXInformation
HRESULT CDTMCore::GetActiveXGuid(BSTR functionCall, BSTR* classId)
{
    DTMCORE_FORWARD_TO_BASE(_GetActiveXGuid, functionCall, classId);
}
HRESULT CDTMCore::GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    DTMCORE_FORWARD_TO_BASE(_GetActiveXProgId, functionCall, progId);
}

// ---- IDTMBaseServices
HRESULT CDTMCore::CloseRequest(BSTR invokeId)
{
    return core._CloseRequest(invokeId);
}
HRESULT CDTMCore::GetText(BSTR key, BSTR* text)
{
    return core._GetText(key, text);
}
HRESULT CDTMCore::LockDataSet(VARIANT_BOOL* result)
{
    return core._LockDataSet(result);
}
HRESULT CDTMCore::UnlockDataSet(VARIANT_BOOL* result)
{
    return core._UnlockDataSet(result);
}
HRESULT CDTMCore::GetVersionInfo(BSTR* text)
{
    return core._GetVersionInfo(text);
}
HRESULT CDTMCore::GetDTMInfo(BSTR* info)
{
    return core._GetDTMInfo(info);
}
HRESULT CDTMCore::GetItem(BSTR key, VARIANT* value)
{
    return core._GetItem(key, value);
}
// Under the COM rules for in-arguments the content of value stays the caller's to free, although
// the VARIANT itself is passed by value.
HRESULT CDTMCore::SetItem(BSTR key, VARIANT value, VARIANT_BOOL* result)
{
    return core._SetItem(key, value, result);
}
HRESULT CDTMCore::RegisterActiveXControl(BSTR progId, BSTR invokeId, IUnknown* control, VARIANT_BOOL lockDataSet,
                                         VARIANT_BOOL* result)
{
    return core._RegisterActiveXControl(progId, invokeId, control, lockDataSet, result);
}
// The control is named by invokeId alone, so it has to be the id given to RegisterActiveXControl.
// Nothing here pairs the lock flag of that call with the unlock flag of this one.
HRESULT CDTMCore::UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    return core._UnregisterActiveXControl(invokeId, unlockDataSet, result);
}

// ---- IDtmInformation, IDtmParameter
HRESULT CDTMCore::GetInformation(BSTR* document)
{
    DTMCORE_FORWARD_TO_BASE(_GetInformation, document);
}
HRESULT CDTMCore::GetParameters(BSTR parameterPath, BSTR* document)
{
    DTMCORE_FORWARD_TO_BASE(_GetParameters, parameterPath, document);
}
HRESULT CDTMCore::SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted)
{
    DTMCORE_FORWARD_TO_BASE(_SetParameters, parameterPath, document, accepted);
}

// ---- IFdtEvents
HRESULT CDTMCore::OnChildParameterChanged(BSTR childSystemTag)
{
    DTMCORE_FORWARD_TO_BASE(_OnChildParameterChanged, childSystemTag);
}
HRESULT CDTMCore::OnParameterChanged(BSTR systemTag, BSTR parameterPath)
{
    DTMCORE_FORWARD_TO_BASE(_OnParameterChanged, systemTag, parameterPath);
}
HRESULT CDTMCore::OnLockDataSet(BSTR systemTag, BSTR parameterPath)
{
    DTMCORE_FORWARD_TO_BASE(_OnLockDataSet, systemTag, parameterPath);
}
HRESULT CDTMCore::OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result)
{
    DTMCORE_FORWARD_TO_BASE(_OnUnlockDataSet, systemTag, parameterPath, result);
}

// ---- ILinkedDTMList
HRESULT CDTMCore::Refresh(BSTR channelPath, BSTR busCategory)
{
    DTMCORE_FORWARD_TO_BASE(_Refresh, channelPath, busCategory);
}
HRESULT CDTMCore::Clear()
{
    // With the body's name alone the macro's argument list expands to nothing, which gives the
    // call _Clear().
    DTMCORE_FORWARD_TO_BASE(_Clear);
}
// This is the tag of an entry in the linked DTM list, chosen by index. The DTM's own tag is the
// GetItem entry "Tag".
HRESULT CDTMCore::GetTag(LONG index, BSTR* tag)
{
    DTMCORE_FORWARD_TO_BASE(_GetTag, index, tag);
}
HRESULT CDTMCore::GetName(LONG index, BSTR* name)
{
    DTMCORE_FORWARD_TO_BASE(_GetName, index, name);
}
HRESULT CDTMCore::GetBusInformation(LONG index, BSTR* busInformation)
{
    DTMCORE_FORWARD_TO_BASE(_GetBusInformation, index, busInformation);
}
HRESULT CDTMCore::SetBusInformation(LONG index, BSTR busInformation)
{
    DTMCORE_FORWARD_TO_BASE(_SetBusInformation, index, busInformation);
}
HRESULT CDTMCore::GetCount(LONG* count)
{
    DTMCORE_FORWARD_TO_BASE(_GetCount, count);
}

// ---- IDtmChannel, IDtmDocumentation
HRESULT CDTMCore::GetChannels(IFdtChannelCollection** channels)
{
    DTMCORE_FORWARD_TO_BASE(_GetChannels, channels);
}
HRESULT CDTMCore::GetDocumentation(BSTR functionCall, BSTR* document)
{
    DTMCORE_FORWARD_TO_BASE(_GetDocumentation, functionCall, document);
}

// ---- IPersistStreamInit
HRESULT CDTMCore::GetClassID(CLSID* classId)
{
    return core._GetClassID(classId);
}
HRESULT CDTMCore::IsDirty()
{
    // By the COM contract S_OK means changed and S_FALSE unchanged. Both count as success, so
    // callers must compare the value and not use SUCCEEDED.
    return core._IsDirty();
}
HRESULT CDTMCore::Load(IStream* stream)
{
    const HRESULT hr = core._Load(stream);
    // Runs after the body so that it works on the state the load left behind. The caller still
    // gets the load's own HRESULT, kept in hr.
    core._UpdateHsaEnum();
    return hr;
}
HRESULT CDTMCore::Save(IStream* stream, BOOL clearDirty)
{
    return core._Save(stream, clearDirty);
}
HRESULT CDTMCore::GetSizeMax(ULARGE_INTEGER* size)
{
    return core._GetSizeMax(size);
}
// The InitNew of IPersistStreamInit. It differs from the InitNew of IDtm only in its parameters,
// so the two overloads must keep their separate bodies.
HRESULT CDTMCore::InitNew()
{
    return core._InitNew();
}

// ---- The device interfaces
HRESULT CDTMCore::OpenOnlineHelp(BSTR topic)
{
    return core._OpenOnlineHelp(topic);
}
HRESULT CDTMCore::ApplyAddressSetting()
{
    return core._ApplyAddressSetting();
}
HRESULT CDTMCore::DiscardAddressSetting()
{
    return core._DiscardAddressSetting();
}
HRESULT CDTMCore::GetChildList(BSTR* topologyDocument)
{
    return core._GetChildList(topologyDocument);
}
HRESULT CDTMCore::SetOfflineStationAddress(BSTR systemTag, LONG address)
{
    return core._SetOfflineStationAddress(systemTag, address);
}
HRESULT CDTMCore::GetHighestStationAddress(LONG* address)
{
    return core._GetHighestStationAddress(address);
}
HRESULT CDTMCore::GetStationAddress(LONG* address)
{
    return core._GetStationAddress(address);
}
HRESULT CDTMCore::GetPossibleStationAddress(LONG* address)
{
    return core._GetPossibleStationAddress(address);
}
HRESULT CDTMCore::ApplyBusParameters()
{
    return core._ApplyBusParameters();
}
HRESULT CDTMCore::DiscardBusParameters(VARIANT_BOOL apply)
{
    return core._DiscardBusParameters(apply);
}
HRESULT CDTMCore::GetBusParameterDescription(LONG parameterId, BSTR* controlData)
{
    return core._GetBusParameterDescription(parameterId, controlData);
}
HRESULT CDTMCore::SetBusParameterEngineeringValue(LONG parameterId, BSTR value, BSTR* errorText)
{
    return core._SetBusParameterEngineeringValue(parameterId, value, errorText);
}
HRESULT CDTMCore::RefreshBusParameter()
{
    return core._RefreshBusParameter();
}
HRESULT CDTMCore::StartAutoDetectBusParameter()
{
    return core._StartAutoDetectBusParameter();
}
HRESULT CDTMCore::StopAutoDetectBusParameter()
{
    return core._StopAutoDetectBusParameter();
}
HRESULT CDTMCore::SetOnlineAddress(LONG oldAddress, LONG newAddress)
{
    return core._SetOnlineAddress(oldAddress, newAddress);
}
HRESULT CDTMCore::StartScan(LONG firstAddress, LONG lastAddress, VARIANT_BOOL* started)
{
    // The addresses are passed on in the order given; a range such as 10 to 5 is not swapped here.
    return core._StartScan(firstAddress, lastAddress, started);
}
HRESULT CDTMCore::StopScan(VARIANT_BOOL* stopped)
{
    return core._StopScan(stopped);
}
HRESULT CDTMCore::OpenAdvancedLiveListInfo()
{
    return core._OpenAdvancedLiveListInfo();
}

// ---- The class factory
HRESULT CDTMCoreClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Checked after the output is cleared, so a refused aggregation also leaves a null pointer
    // with the caller.
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    // Constructing CDTMCore also constructs the core with its settings, which can throw, and an
    // exception must not cross the COM boundary. A failure of FinalConstruct takes the other way
    // out, as the HRESULT of createObject.
    try {
        return com::createObject<CDTMCore>(iid, object);
    } catch (...) {
        // The device could not be constructed (its settings file cannot be read).
        return E_OUTOFMEMORY;
    }
}

// Any non-zero value locks. Each locking call needs a matching one with zero, or the module's lock
// stays held.
HRESULT CDTMCoreClassFactory::LockServer(BOOL lock)
{
    if (lock)
        com::moduleLock();
    else
        com::moduleUnlock();
    return S_OK;
}

HRESULT CDTMCoreClassFactory::create(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // The nothrow form turns a failed allocation into a null pointer; there is no try block here
    // to catch std::bad_alloc.
    auto* factory = new (std::nothrow) com::Object<CDTMCoreClassFactory>();
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    // Holds the new factory alive across QueryInterface. On success the count goes 1, 2, 1 and the
    // caller owns the remaining reference; for an unsupported interface it goes 1, 0 and Release
    // destroys the factory.
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}
