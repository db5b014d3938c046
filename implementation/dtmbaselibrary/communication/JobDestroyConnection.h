#pragma once
// The job through which the job handler gives connections up on its send thread, the thread that
// cached their callers' events: Complete gives up the cache and the job's reference of each.
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"

#include <vector>

class CJobDestroyConnection : public CCommonJobBase {
public:
    explicit CJobDestroyConnection(IJobEnvironment* environment) : CCommonJobBase(environment) {}

    // Takes a reference.
    void AddConnection(IConnection* connection);
    std::size_t GetConnectionCount() const { return connections_.size(); }

    void Execute() override {}
    void Complete() override;
    // Never belongs to a connection, so purges never take it.
    void BelongsToConnection(const _bstr_t&, bool&) override {}

private:
    std::vector<RefPtr<IConnection>> connections_;
};
