/*
 * Maps communication references to counted connections under one lock. AddConnection takes a
 * reference for the list, Remove passes that reference on, and Find adds a separate one, so
 * whoever gets a pointer from either must release it. The destructor releases what is still
 * listed.
 */
#include "implementation/dtmbaselibrary/communication/ConnectionList.h"

#include "implementation/dtmbaselibrary/AutoLock.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"

CConnectionList::~CConnectionList()
{
    CAutoLock guard(lock_);
    for (auto& [reference, connection] : connections_) {
        if (connection != nullptr)
            connection->Release();
    }
    connections_.clear();
}

long CConnectionList::GetCount()
{
    CAutoLock guard(lock_);
    return static_cast<long>(connections_.size());
}

bool CConnectionList::Contains(const _bstr_t& communicationReference)
{
    CAutoLock guard(lock_);
    return connections_.count(communicationReference) != 0;
}

void CConnectionList::AddConnection(IConnection* connection)
{
    if (connection == nullptr) {
        throw CBaseException(DTM_LOCATION_IN("CConnectionList::AddConnection", JobTexts::ConnectionListFile),
                             FrameworkError::InvalidFunctionArgument, _bstr_t());
    }
    CAutoLock guard(lock_);
    // Counting up before the old entry is released keeps a connection alive when it is listed
    // again: if the list holds its last reference, the count goes from 1 to 2 and back to 1
    // instead of reaching 0.
    connection->AddRef();
    IConnection*& slot = connections_[connection->GetCommunicationReference()];
    // A connection listed again under its reference replaces nothing else: the old entry's
    // reference is given up rather than leaked.
    if (slot != nullptr)
        slot->Release();
    slot = connection;
}

IConnection* CConnectionList::Remove(const _bstr_t& communicationReference)
{
    CAutoLock guard(lock_);
    // An empty reference selects begin(), which equals end() in an empty list, so repeated calls
    // with an empty text drain the list until null comes back.
    auto found = communicationReference.length() != 0 ? connections_.find(communicationReference)
                                                      : connections_.begin();
    if (found == connections_.end())
        return nullptr;
    IConnection* connection = found->second;
    connections_.erase(found);
    return connection;
}

IConnection* CConnectionList::Find(const _bstr_t& communicationReference)
{
    CAutoLock guard(lock_);
    const auto found = connections_.find(communicationReference);
    if (found == connections_.end() || found->second == nullptr)
        return nullptr;
    // Counted while the lock is held, so another thread cannot remove and release the connection
    // in between.
    found->second->AddRef();
    return found->second;
}

void CConnectionList::GetAll(std::vector<_bstr_t>& communicationReferences)
{
    CAutoLock guard(lock_);
    communicationReferences.clear();
    for (const auto& entry : connections_)
        communicationReferences.push_back(entry.first);
}

void CConnectionList::MoveAllTo(IConnectionList& target)
{
    CAutoLock guard(lock_);
    // The target must be another list, because the loop ends only when this one is empty.
    while (!connections_.empty()) {
        auto first = connections_.begin();
        IConnection* connection = first->second;
        connections_.erase(first);
        if (connection != nullptr) {
            // Holds this list's former reference until the target has taken its own, and gives it
            // up even if AddConnection throws.
            auto release = RefPtr<IConnection>::attach(connection);
            target.AddConnection(connection);
        }
    }
}
