/*
 * Holds the DTM's data set as one block of bytes in memory and moves it between the live objects
 * and the frame's streams. Publish serializes changed objects into that cache and may ask the
 * frame to save; WriteToStream then hands out the cached bytes, not the live objects.
 * ReadFromStream fills the objects from a stream and keeps the bytes it read as the new cache. The
 * frame's data-set lock is counted, and its release waits while the cache is unsaved. One lock
 * guards the counting, another the cache and its dirty flag; where both are held, the counting
 * lock is taken first.
 */
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/IPersistence.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/ScopedLock.h"
#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/IInternalPersistenceAdapter.h"
#include "implementation/dtmbaselibrary/base/PersistenceTexts.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"

#include <algorithm>
#include <exception>

#define PERSISTENCE_SITE(method) DTM_CALL_SITE_IN(method, ::PersistenceTexts::SourceFile)

namespace {

// Every stream failure in these methods ends as this one framework error; the message carries the
// detail, such as an HRESULT in signed decimal.
[[noreturn]] void RaiseStreamError(const CallSite& site, const _bstr_t& message)
{
    throw CBaseException(FormatLocation(site), FrameworkError::StreamError, message);
}

// A text of the data set. The text reader refuses counts past the stream's end and odd counts with
// a standard exception; here that is the data set's stream error.
_bstr_t ReadText(CStreamWrapper& stream)
{
    // Framework exceptions pass through unchanged so that their own error id reaches the caller;
    // the handler order matters if they also derive from std::exception.
    try {
        return stream.ReadString();
    } catch (const CBaseException&) {
        throw;
    } catch (const std::exception& error) {
        RaiseStreamError(PERSISTENCE_SITE("CPersistenceManager::ReadText"), _bstr_t(error.what()));
    }
}

void SeekTo(IStream* stream, std::uint64_t position)
{
    LARGE_INTEGER move{};
    move.QuadPart = static_cast<LONGLONG>(position);
    const HRESULT hr = stream->Seek(move, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        RaiseStreamError(PERSISTENCE_SITE("CPersistenceManager::SeekTo"),
                         _bstr_t(std::to_string(static_cast<long>(hr)).c_str()));
}

} // namespace

// The cache starts as an empty stream, so reading it before the first publish or load has a stream
// to seek in.
CPersistenceManager::CPersistenceManager() : cache(CStreamWrapper::CreateMemoryStream()) {}

CPersistenceManager::~CPersistenceManager()
{
    // A count left over is only logged; the frame's lock is not given back here.
    if (lockCount != 0)
        GetLogger().Log(LOG_LEVEL_ERROR, _bstr_t(),
                        FormatLocation(PERSISTENCE_SITE("CPersistenceManager::~CPersistenceManager")),
                        _bstr_t(PersistenceTexts::MissingUnlock), _bstr_t());
}

// A load needs the device and the adapter: without the device every device type is refused, and
// the adapter is used there without a null check. The other pointers may be null, and their steps
// are then skipped or count as failed.
void CPersistenceManager::Initialize(IDTMStatus* dtmStatus, IDTMNotification* sink, IContainerServices* frame,
                                     IDTMBaseCallback* device, IInternalPersistenceAdapter* ownState)
{
    status = dtmStatus;
    notification = sink;
    container = frame;
    callback = device;
    adapter = ownState;
}

_bstr_t CPersistenceManager::Tag()
{
    return status != nullptr ? status->GetTag() : _bstr_t();
}

// The order of registration is the order of the texts in the data set, and loading assigns them by
// position alone. Changing the order, or inserting an object in the middle, would feed stored
// texts to the wrong objects; new ones belong at the end.
void CPersistenceManager::AddPersistence(IPersistence* object)
{
    if (object != nullptr)
        objects.push_back(object);
}

bool CPersistenceManager::IsDirty()
{
    // Dirty means that the cache holds data the frame has not saved yet. Changes in the live
    // objects do not show here until Publish has serialized them.
    CAutoLock data(dataLock);
    return dirty;
}

std::uint32_t CPersistenceManager::GetStreamSize()
{
    CAutoLock data(dataLock);
    return cachedSize;
}

std::vector<std::uint8_t> CPersistenceManager::GetCachedBytes()
{
    // Held for the whole copy, because seeking moves the position of the one shared cache stream.
    CAutoLock data(dataLock);
    std::vector<std::uint8_t> bytes(cachedSize);
    SeekTo(cache.get(), 0);
    ULONG read = 0;
    cache->Read(bytes.data(), cachedSize, &read);
    bytes.resize(read);
    return bytes;
}

std::uint32_t CPersistenceManager::GetLockCount()
{
    Threading::CScopedLock count(&lockCountLock);
    return lockCount;
}

bool CPersistenceManager::IsUnlockPending()
{
    Threading::CScopedLock count(&lockCountLock);
    return unlockPending;
}

// --- Locks ---------------------------------------------------------------------------------------

bool CPersistenceManager::LockDataSet()
{
    // The frame is asked only for the first lock. Lock, lock, unlock takes the count from 1 to 2
    // and back to 1 with a single frame call. If the next unlock finds unsaved data, the count
    // stays 1 with the unlock pending, and a further lock merely clears that mark.
    Threading::CScopedLock count(&lockCountLock);
    if (unlockPending) {
        // The lock held for the pending save is taken over; the count stays 1.
        unlockPending = false;
        return true;
    }
    if (lockCount >= 1) {
        ++lockCount;
        return true;
    }
    if (container != nullptr && container->LockDataSet()) {
        lockCount = 1;
        return true;
    }
    return false;
}

void CPersistenceManager::UnlockDataSet()
{
    Threading::CScopedLock count(&lockCountLock);
    if (lockCount == 0)
        return;
    if (lockCount >= 2) {
        --lockCount;
        return;
    }
    // IsDirty takes the data lock while the counting lock is held, which fixes the order of the
    // two. Code holding the data lock must therefore not ask for the counting lock, or two threads
    // could block each other.
    if (IsDirty()) {
        // The frame's lock stays until the frame has saved (or the next lock takes it over).
        unlockPending = true;
        // The pending mark is set before this request, so a save that the request sets off finds
        // it and carries out the unlock.
        if (notification != nullptr)
            notification->SignalSaveRequest();
        return;
    }
    ExecuteUnlock();
}

// Both callers hold the counting lock. The count goes down and the pending mark is cleared even
// when the frame refuses; the refusal is only signalled as an error text, and a missing container
// counts as one.
void CPersistenceManager::ExecuteUnlock()
{
    const bool unlocked = container != nullptr && container->UnlockDataSet();
    if (lockCount > 0)
        --lockCount;
    unlockPending = false;
    if (!unlocked && notification != nullptr) {
        const CBaseException refused(FormatLocation(PERSISTENCE_SITE("CPersistenceManager::ExecuteUnlock()")),
                                     FrameworkError::DataSetCannotBeUnlocked, _bstr_t());
        notification->SignalError(refused.GetDescription());
    }
}

void CPersistenceManager::SetExternallyLocked(bool locked)
{
    Threading::CScopedLock count(&lockCountLock);
    // Kept apart from the count: with a count of 0, UnlockDataSet still returns without calling
    // the frame.
    externallyLocked = locked;
}

// --- Publishing ----------------------------------------------------------------------------------

bool CPersistenceManager::IsAnyModified()
{
    // Publish calls this under the data lock. Own state, repository and registered objects each
    // track their changes, and one changed part is enough to write the whole data set anew.
    if ((adapter != nullptr && adapter->IsModified()) || repository.IsDirty())
        return true;
    return std::any_of(objects.begin(), objects.end(), [](IPersistence* object) { return object->IsModified(); });
}

void CPersistenceManager::Publish(bool requestSave, bool force)
{
    bool held;
    {
        // The counting lock is left again before the data lock is taken, so the two are not nested
        // here.
        Threading::CScopedLock count(&lockCountLock);
        held = HasLock();
    }
    // Only a publish that wants a save needs the lock; without that wish the cache is still
    // brought up to date.
    if (!held && requestSave) {
        GetLogger().Log(LOG_LEVEL_ERROR, Tag(), FormatLocation(PERSISTENCE_SITE("CPersistenceManager::Publish()")),
                        _bstr_t(PersistenceTexts::PublishWithoutLock), _bstr_t());
        return;
    }
    bool askToSave = false;
    {
        CAutoLock data(dataLock);
        if (IsAnyModified() || force) {
            SerializeToCache();
            askToSave = requestSave;
        } else {
            // Nothing new to serialize, but an earlier publish may have left the cache unsaved:
            // after Publish(false, false) with a change, Publish(true, false) without one still
            // asks for the save.
            askToSave = requestSave && dirty;
        }
    }
    // After the data lock is left: the frame may save from within the request.
    if (askToSave && notification != nullptr)
        notification->SignalSaveRequest();
}

void CPersistenceManager::SerializeToCache()
{
    // Into a new stream first: a data set that cannot be written whole leaves the cache as it was.
    const com::ComPtr<IStream> fresh = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper out(fresh.get());
    // The sequence from here on is the data-set format: header, device type, state,
    // modified-in-device flag, repository, then one text per object. HandleReadStream reads in the
    // same sequence, so a change here needs its counterpart there and a version check for data
    // sets already stored.
    header.SetObjectCount(static_cast<std::uint32_t>(objects.size()));
    header.Write(out);
    const bool withDeviceType = adapter != nullptr && !adapter->IsDeviceTypeEmpty();
    // An empty device type is written as an empty text, so the fields after it keep their place.
    out.WriteString(withDeviceType ? adapter->GetDeviceTypeXml() : _bstr_t());
    out.WriteDWORD(adapter != nullptr ? static_cast<std::uint32_t>(adapter->GetDataSetState()) : 0);
    out.WriteDWORD(adapter != nullptr && adapter->GetIsModifiedInDevice() ? 1 : 0);
    if (adapter != nullptr)
        adapter->ResetModified();
    repository.WriteToStream(out);
    repository.ClearDirty();
    for (IPersistence* object : objects) {
        out.WriteString(object->WriteToXML());
        object->ResetModified();
    }
    // The position reached: bytes of a longer earlier data set are never part of it.
    cachedSize = CStreamWrapper::GetDataSizeInBytes(fresh.get());
    cache = fresh;
    dirty = true;
}

// --- Loading -------------------------------------------------------------------------------------

void CPersistenceManager::ReadFromStream(IStream* stream)
{
    const com::ComPtr<IStream> held(stream);
    // The exception is kept, not passed on at once, so that the end event reaches the device
    // before the caller sees the failure.
    const CBaseException kept =
        GuardKeeping(PERSISTENCE_SITE("CPersistenceManager::ReadFromStream"), [&] { HandleReadStream(held.get()); });
    // Also after a refused device type or an unreadable header, when the begin never fired.
    FireOnEndImportingDataSet();
    if (kept.IsSet())
        throw kept;
}

void CPersistenceManager::HandleReadStream(IStream* stream)
{
    CStreamWrapper in(stream);
    in.FindInitialReadPosition();
    // GetSize serves as the position in the stream here: start and the later end are both taken
    // from it, and their difference is the data set's length.
    const std::uint64_t start = in.GetSize();
    header.Read(in);
    const std::uint32_t version = header.GetVersion();

    CDeviceType deviceType;
    // The device decides on the type before the adapter, the repository or the objects take
    // anything from the stream, so a refused data set leaves those three as they were.
    deviceType.ReadFromXML(ReadText(in));
    if (callback == nullptr || !callback->AcceptDeviceType(deviceType))
        throw CBaseException(FormatLocation(PERSISTENCE_SITE("CPersistenceManager::HandleReadStream")),
                             FrameworkError::DeviceTypeNotSupported, _bstr_t());
    // An empty device type marks a first load, whose content matches the stream and is therefore
    // not dirty. A load over an existing device type replaces live data and counts as unsaved.
    // OnInitialize has to run before the objects are read, since it registers them.
    if (adapter->IsDeviceTypeEmpty()) {
        if (status != nullptr && status->GetState() == DtmState::Zombie)
            throw CBaseException(FormatLocation(PERSISTENCE_SITE("CPersistenceManager::HandleReadStream")),
                                 FrameworkError::RejectedByStateMachine, _bstr_t(PersistenceTexts::ZombieReload));
        // The device registers its data-set objects here; a load that failed after this step must
        // not make it register them (and start its parts) again.
        if (!deviceInitialized) {
            deviceInitialized = true;
            callback->OnInitialize(deviceType);
        }
        CAutoLock data(dataLock);
        dirty = false;
    } else {
        CAutoLock data(dataLock);
        dirty = true;
    }

    // Fired between the two locked sections, so the device's handler does not run under a data
    // lock taken here.
    FireOnBeginImportDataSet();

    CAutoLock data(dataLock);
    adapter->SetDeviceType(deviceType);
    // Older data sets lack these fields. Reading one that is not there would consume bytes of the
    // next part, so each is read only from its version on and otherwise keeps its present value.
    if (version >= PersistenceTexts::VersionWithDataSetState)
        adapter->SetDataSetState(static_cast<long>(in.ReadDWORD()));
    if (version >= PersistenceTexts::VersionWithModifiedInDevice)
        adapter->SetIsModifiedInDevice(in.ReadDWORD() != 0);
    if (version >= PersistenceTexts::VersionWithRepository)
        repository.ReadFromStream(in);
    // Comes after the setters, so values that were just loaded do not count as a change.
    adapter->ResetModified();

    // With 3 objects registered and a stored count of 2, two texts are read and the third object
    // keeps its values; with a stored count of 5, three are read. For version 0 the header's count
    // is not used and each registered object reads a text.
    const std::size_t stored =
        version == 0 ? objects.size() : std::min<std::size_t>(objects.size(), header.GetObjectCount());
    for (std::size_t index = 0; index < stored; ++index) {
        objects[index]->ReadFromXML(ReadText(in));
        objects[index]->ResetModified();
    }

    // The data set's bytes, exactly as read, become the cache.
    const std::uint64_t end = in.GetSize();
    const std::uint32_t size = static_cast<std::uint32_t>(end - start);
    SeekTo(stream, start);
    const com::ComPtr<IStream> fresh = CStreamWrapper::CreateMemoryStream();
    const std::uint32_t copied = CStreamWrapper::CopyStreamBlock(stream, fresh.get(), size);
    // Checked before the swap, so a short copy leaves the previous cache and its size in place.
    if (copied != size)
        RaiseStreamError(PERSISTENCE_SITE("CPersistenceManager::HandleReadStream"), _bstr_t());
    cache = fresh;
    cachedSize = copied;
}

// --- Saving --------------------------------------------------------------------------------------

void CPersistenceManager::WriteToStream(IStream* stream, bool clearDirty)
{
    const com::ComPtr<IStream> held(stream);
    // As in ReadFromStream, the failure is held back until the end event has been fired.
    const CBaseException kept = GuardKeeping(PERSISTENCE_SITE("CPersistenceManager::WriteToStream"),
                                             [&] { HandleWriteStream(held.get(), clearDirty); });
    FireOnEndExportingDataSet();
    if (kept.IsSet())
        throw kept;
}

void CPersistenceManager::HandleWriteStream(IStream* stream, bool clearDirty)
{
    // Remembered now because the flag is cleared before the parameter change is signalled further
    // down.
    const bool wasDirty = IsDirty();
    FireOnBeginExportingDataSet();
    {
        CAutoLock data(dataLock);
        CStreamWrapper out(stream);
        out.GetSize(); // 528 without a stream
        // An empty cache writes nothing and still counts as a successful save.
        if (cachedSize != 0) {
            std::vector<std::uint8_t> bytes(cachedSize);
            SeekTo(cache.get(), 0);
            ULONG read = 0;
            cache->Read(bytes.data(), cachedSize, &read);
            ULONG written = 0;
            // Success of the call is not enough: if 100 bytes are cached and the stream reports 60
            // written, the save fails with the code for a full medium.
            const HRESULT hr = stream->Write(bytes.data(), cachedSize, &written);
            // A write the frame's stream did not take whole fails the save; the data set stays dirty.
            if (FAILED(hr) || read != cachedSize || written != cachedSize)
                RaiseStreamError(PERSISTENCE_SITE("CPersistenceManager::WriteToStream"),
                                 _bstr_t(std::to_string(static_cast<long>(FAILED(hr) ? hr : STG_E_MEDIUMFULL)).c_str()));
        }
        // With clearDirty false the bytes are handed out, but the data set still counts as unsaved
        // and no parameter change is signalled.
        if (clearDirty)
            dirty = false;
    }
    if (wasDirty && clearDirty && notification != nullptr)
        notification->SignalParameterChanged();
    // Reached only after a complete write; a failed one leaves the unlock pending. The data lock
    // was released above, which keeps the order that UnlockDataSet relies on.
    Threading::CScopedLock count(&lockCountLock);
    if (unlockPending)
        ExecuteUnlock();
}

// --- Framework events ----------------------------------------------------------------------------

void CPersistenceManager::FireFrameworkEvent(long code, const char* method)
{
    // An exception from the device's handler is logged and ends here, so it can neither stop a
    // load or save nor displace the failure that the caller is about to receive.
    GuardLogging(Tag(), PERSISTENCE_SITE(method), [&] {
        if (callback != nullptr)
            callback->OnFrameworkEvent(code);
    });
}

void CPersistenceManager::FireOnBeginImportDataSet()
{
    FireFrameworkEvent(PersistenceTexts::BeginImportDataSet, "CPersistenceManager::FireOnBeginImportDataSet");
}

void CPersistenceManager::FireOnEndImportingDataSet()
{
    FireFrameworkEvent(PersistenceTexts::EndImportingDataSet, "CPersistenceManager::FireOnEndImportingDataSet");
}

void CPersistenceManager::FireOnBeginExportingDataSet()
{
    FireFrameworkEvent(PersistenceTexts::BeginExportingDataSet, "CPersistenceManager::FireOnBeginExportingDataSet");
}

void CPersistenceManager::FireOnEndExportingDataSet()
{
    FireFrameworkEvent(PersistenceTexts::EndExportingDataSet, "CPersistenceManager::FireOnEndExportingDataSet");
}
