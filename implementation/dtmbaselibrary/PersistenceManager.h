#pragma once
// The DTM data set's manager as the framework's documents see it.
class CPersistenceManager {
public:
    virtual ~CPersistenceManager() = default;
    // The data set's dirty flag: true after construction and after a load, false after a save.
    virtual bool IsDirty() = 0;
};
