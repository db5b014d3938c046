#pragma once
// The base of data-exchange jobs on an open connection: the connection is looked up again when the
// job runs and when it answers, so a connection closed meanwhile ends the job without an answer.
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"

class IConnection;

class CJobTransactionBase : public CCommonJobBase {
public:
    explicit CJobTransactionBase(IJobEnvironment* environment) : CCommonJobBase(environment) {}

    // 551 for an empty text, 546 for a reference no listed connection has.
    void InitializeBase(const _bstr_t& invokeId, const _bstr_t& communicationReference);

    void Execute() override;
    void Complete() override;
    void BelongsToConnection(const _bstr_t& communicationReference, bool& belongs) override;

    _bstr_t GetInvokeId() const { return invokeId_; }
    _bstr_t GetCommunicationReference() const { return communicationReference_; }

protected:
    // The device's work on the connection; ends with PostTransactionResult or throws.
    virtual void DoExecute(IConnection* connection) = 0;
    void PostTransactionResult(const _bstr_t& response);

private:
    _bstr_t invokeId_;
    _bstr_t communicationReference_;
    _bstr_t response_;
    bool initialized_ = false;
};

// The checks of InitializeBase shared by the transaction and disconnect bases.
namespace JobBaseSupport {
void CheckRequest(IJobEnvironment* environment, const _bstr_t& invokeId, const _bstr_t& communicationReference,
                  const char* method, const char* file);
} // namespace JobBaseSupport
