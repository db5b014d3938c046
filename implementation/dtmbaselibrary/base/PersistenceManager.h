#pragma once
// The DTM data set's manager: the objects of the data set (kept, not owned), the serialised data
// set in a cache, and the dirty flag (changes the frame has not saved yet).
//
// This is the manager's first form: it keeps the objects and the cache text and asks the frame to
// save. The DTM stream, its versions and the data-set lock protocol come with the persistence
// methods.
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

private:
    IDTMNotification* notification = nullptr;
    IInternalPersistenceAdapter* adapter = nullptr;
    std::vector<IPersistence*> objects;
    _bstr_t cache;
    bool dirty = true;
};
