#pragma once
// The DTM data set's manager: the objects of the data set (kept, not owned), the serialised data
// set in a cache, and the dirty flag (changes the frame has not saved yet).
//
// This is the manager's first form: it keeps the objects, the repository and the cache text, counts
// the data-set locks it holds on the frame and asks the frame to save. The DTM stream and its
// versions come with the persistence methods.
#include "implementation/dtmbaselibrary/Repository.h"
#include "platform/com/BstrT.h"

#include <vector>

class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IInternalPersistenceAdapter;
class IPersistence;

class CPersistenceManager {
public:
    CPersistenceManager() = default;
    virtual ~CPersistenceManager() = default;
    CPersistenceManager(const CPersistenceManager&) = delete;
    CPersistenceManager& operator=(const CPersistenceManager&) = delete;

    void Initialize(IDTMStatus* status, IDTMNotification* notification, IContainerServices* container,
                    IDTMBaseCallback* callback, IInternalPersistenceAdapter* adapter);
    // An object of the data set, written in the order added.
    virtual void AddPersistence(IPersistence* object);
    // True after construction and after a publish, false once the frame saved.
    virtual bool IsDirty() { return dirty; }
    // Serialises the data set into the cache when something changed (always when `force`); with
    // `requestSave` and a dirty data set it asks the frame to save. What a data-set object raises
    // while it is written leaves to the caller, and the cache stays as it was.
    virtual void Publish(bool requestSave, bool force);
    // The data set as last serialised.
    _bstr_t GetCache() const { return cache; }
    // The keyed values saved and loaded with the data set (the channel keeps its properties there).
    virtual IRepository& GetRepository() { return repository; }
    // True when the data set is locked for the caller (the first lock takes the frame's), who gives
    // it back with UnlockDataSet once, also after an error; false when the frame refuses it.
    virtual bool LockDataSet();
    // Gives one lock back; the last one gives the frame's lock back.
    virtual void UnlockDataSet();

private:
    IDTMNotification* notification = nullptr;
    IContainerServices* container = nullptr;
    CRepository repository;
    unsigned lockCount = 0;
    IInternalPersistenceAdapter* adapter = nullptr;
    std::vector<IPersistence*> objects;
    _bstr_t cache;
    bool dirty = true;
};
