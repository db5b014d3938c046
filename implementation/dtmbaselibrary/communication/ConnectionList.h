#pragma once
// The job handler's table of open connections, keyed by communication reference; the list holds
// one reference of every listed connection.
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/communication/IConnectionList.h"

#include <map>

class CConnectionList : public IConnectionList {
public:
    CConnectionList() = default;
    ~CConnectionList() override;
    CConnectionList(const CConnectionList&) = delete;
    CConnectionList& operator=(const CConnectionList&) = delete;

    long GetCount() override;
    bool Contains(const _bstr_t& communicationReference) override;
    void AddConnection(IConnection* connection) override;
    IConnection* Remove(const _bstr_t& communicationReference) override;
    IConnection* Find(const _bstr_t& communicationReference) override;
    void GetAll(std::vector<_bstr_t>& communicationReferences) override;

    // Moves every connection into `target` (a list no other thread sees); this list ends empty and
    // every connection's count is what it was.
    void MoveAllTo(IConnectionList& target);

private:
    Threading::CCriticalSection lock_;
    std::map<_bstr_t, IConnection*> connections_;
};
