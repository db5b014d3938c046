#pragma once
// The job handler's open connections by communication reference (case-sensitive, ordered by
// 16-bit code units). Every operation locks the list for its whole run.
#include "platform/com/BstrT.h"

#include <vector>

class IConnection;

class IConnectionList {
public:
    virtual ~IConnectionList() = default;
    virtual long GetCount() = 0;
    virtual bool Contains(const _bstr_t& communicationReference) = 0;
    // Takes a reference; a null connection raises CBaseException 551.
    virtual void AddConnection(IConnection* connection) = 0;
    // The connection leaves the list and the list's reference passes to the caller; an empty
    // reference takes the first connection in key order. Null when there is none.
    virtual IConnection* Remove(const _bstr_t& communicationReference) = 0;
    // The listed connection with a new reference for the caller, or null.
    virtual IConnection* Find(const _bstr_t& communicationReference) = 0;
    // The communication references in key order (the given list is emptied first).
    virtual void GetAll(std::vector<_bstr_t>& communicationReferences) = 0;
};
