#pragma once
// The base of disconnect jobs: on success the connection leaves the handler's list when the caller
// is answered, and the send thread gives up its cached events.
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"

class IConnection;

class CJobDisconnectBase : public CCommonJobBase {
public:
    explicit CJobDisconnectBase(IJobEnvironment* environment) : CCommonJobBase(environment) {}

    // 551 for an empty text, 546 for a reference no listed connection has.
    void InitializeBase(const _bstr_t& invokeId, const _bstr_t& communicationReference);

    void Execute() override;
    void Complete() override;
    void BelongsToConnection(const _bstr_t& communicationReference, bool& belongs) override;

    _bstr_t GetInvokeId() const { return invokeId_; }
    _bstr_t GetCommunicationReference() const { return communicationReference_; }

protected:
    virtual void DoExecute(IConnection* connection) = 0;
    void PostDisconnectResult(bool success, const _bstr_t& response);
    void PostDisconnectSuccess(const _bstr_t& response) { PostDisconnectResult(true, response); }

private:
    _bstr_t invokeId_;
    _bstr_t communicationReference_;
    _bstr_t response_;
    bool initialized_ = false;
    bool success_ = true;
};
