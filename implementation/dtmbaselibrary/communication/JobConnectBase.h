#pragma once
// The base of connect jobs: makes the new connection at initialisation, lists it when the device
// reports success, and answers the caller (with the parent version when its events take one).
#include "implementation/dtmbaselibrary/SchemaVersion.h"
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"

class CJobConnectBase : public CCommonJobBase {
public:
    explicit CJobConnectBase(IJobEnvironment* environment) : CCommonJobBase(environment) {}

    // 551 for an empty invoke id or no events; otherwise keeps the invoke id and makes the connection.
    void InitializeBase(const _bstr_t& invokeId, IFdtCommunicationEvents* events);

    void Execute() override;
    void Complete() override;
    void BelongsToConnection(const _bstr_t& communicationReference, bool& belongs) override;

    IConnection* GetNewConnection() const { return connection_.get(); }

protected:
    // The device's connect; fills the parent version and ends with PostConnectResult or throws.
    virtual void DoExecute(SchemaVersion& parentVersion) = 0;
    // A new connection (one reference for the caller) holding the caller's events.
    virtual IConnection* CreateConnection(IFdtCommunicationEvents* events);
    void PostConnectResult(bool success, const _bstr_t& response);

private:
    _bstr_t parentDocument();

    _bstr_t invokeId_;
    RefPtr<IConnection> connection_;
    bool success_ = false;
    _bstr_t response_;
    SchemaVersion parentVersion_;
    bool initialized_ = false;
};
