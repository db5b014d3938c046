#pragma once
// The DTM data set's manager as the framework's documents and the channel see it.
class IRepository;

class CPersistenceManager {
public:
    virtual ~CPersistenceManager() = default;
    // The data set's dirty flag: true after construction and after a load, false after a save.
    virtual bool IsDirty() = 0;
    // The keyed values saved and loaded with the data set (the channel keeps its properties there).
    virtual IRepository& GetRepository() = 0;
    // True when the data set is locked for the caller, who then gives the lock back with
    // UnlockDataSet once, also after an error; false when it cannot be locked.
    virtual bool LockDataSet() = 0;
    // Gives one lock back; the last one publishes a dirty data set.
    virtual void UnlockDataSet() = 0;
};
