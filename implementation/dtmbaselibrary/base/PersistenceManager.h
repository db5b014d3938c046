#pragma once
// The DTM data set's manager. It writes and reads the DTM stream the frame application keeps through
// IPersistStreamInit, holds the last serialised data set in a memory stream (the cache), knows
// whether the frame has saved it (the dirty flag), counts the data-set locks the DTM holds on the
// frame and announces every import and export to the device.
//
// Writing to the frame's stream never serialises: Save copies the cache, which only a publish
// (after a change, under a data-set lock) or a load fills.
//
// The DTM stream (little-endian; a text is a u32 byte count and UTF-16LE code units):
//   text   marker "786733B6-1A38-4008-8279-35199C31106C" (byte count 72)
//   u32    version (4 when written)
//   u32    number of data-set objects
//   text   the DTM's device type                           (every version)
//   u32    data-set state                                  (version 2 and later)
//   u32    modified in device, 1 or 0                      (version 3 and later)
//          repository: u32 count, then key text and VARIANT (version 4)
//   text   per data-set object, in registration order
// A stream without the marker is version 0: the device-type text, then one text per object.
//
// Locks: the data lock guards the cache, its size, the dirty flag and every (de)serialisation; the
// lock-count lock (re-entrant per COM logical thread) guards the lock count, the pending unlock and
// the frame's lock state. The lock-count lock may be held while the data lock is taken, never the
// other way round; the frame is called only with the lock-count lock held.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/LogicalThreadLock.h"
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/base/StorageHeader.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

#include <cstdint>
#include <vector>

class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IInternalPersistenceAdapter;
class IPersistence;

class CPersistenceManager {
public:
    // 534 "IStream" when the cache cannot be made.
    CPersistenceManager();
    // Logs "Missing UnlockDataSet!" when locks are still held (the frame's lock is not given back).
    virtual ~CPersistenceManager();
    CPersistenceManager(const CPersistenceManager&) = delete;
    CPersistenceManager& operator=(const CPersistenceManager&) = delete;

    void Initialize(IDTMStatus* status, IDTMNotification* notification, IContainerServices* container,
                    IDTMBaseCallback* callback, IInternalPersistenceAdapter* adapter);
    // An object of the data set, written and read in the order added (null is ignored).
    virtual void AddPersistence(IPersistence* object);
    // True after construction, after a publish that serialised and after a reload; false after a
    // first load and after a save that clears it.
    virtual bool IsDirty();
    virtual IRepository& GetRepository() { return repository; }
    // The size of the cached data set: exactly what the next save writes.
    virtual std::uint32_t GetStreamSize();

    // True when the data set is locked for the caller (the first lock takes the frame's, or takes
    // over the one held for a pending save); false when the frame refuses.
    virtual bool LockDataSet();
    // Gives one lock back. The last one on a dirty data set keeps the frame's lock and asks the frame
    // to save; the save then gives it back.
    virtual void UnlockDataSet();
    // The frame's own lock events (another holder has the data set while true).
    virtual void SetExternallyLocked(bool locked);

    // Serialises into the cache when something changed (always with `force`), and with
    // `requestSave` asks the frame to save a dirty data set. With `requestSave` and no lock held it
    // only logs.
    virtual void Publish(bool requestSave, bool force);
    // Loads a data set from the frame's stream (from its start when it stands at its end). Raises a
    // CBaseException with this method's location on any failure.
    virtual void ReadFromStream(IStream* stream);
    // Writes the cached data set to the frame's stream; a write the stream does not take whole
    // raises 522 and leaves the data set dirty.
    virtual void WriteToStream(IStream* stream, bool clearDirty);

    // The cached bytes (for tests and diagnostics).
    std::vector<std::uint8_t> GetCachedBytes();
    std::uint32_t GetLockCount();
    bool IsUnlockPending();

protected:
    void ExecuteUnlock();
    void FireOnBeginImportDataSet();
    void FireOnEndImportingDataSet();
    void FireOnBeginExportingDataSet();
    void FireOnEndExportingDataSet();

private:
    void HandleReadStream(IStream* stream);
    void HandleWriteStream(IStream* stream, bool clearDirty);
    bool HasLock() const { return lockCount >= 1 && !externallyLocked; }
    bool IsAnyModified();
    void SerializeToCache();
    void FireFrameworkEvent(long code, const char* method);
    _bstr_t Tag();

    CStorageHeader header;
    bool externallyLocked = false;
    std::vector<IPersistence*> objects;
    std::uint32_t lockCount = 0;
    bool dirty = true;
    IDTMStatus* status = nullptr;
    IDTMNotification* notification = nullptr;
    IContainerServices* container = nullptr;
    IDTMBaseCallback* callback = nullptr;
    IInternalPersistenceAdapter* adapter = nullptr;
    CRepository repository;
    Threading::CCriticalSection dataLock;
    bool unlockPending = false;
    Threading::CLogicalThreadLock lockCountLock;
    std::uint32_t cachedSize = 0;
    com::ComPtr<IStream> cache;
    // The device's initialisation ran (from a first load); it never runs twice.
    bool deviceInitialized = false;
};
