#pragma once
// Matches the queued jobs of one connection (every transaction and disconnect job for an empty
// reference) and drops the queue's reference of each match.
#include "implementation/dtmbaselibrary/PredicateBase.h"
#include "implementation/dtmbaselibrary/communication/CommonJobBase.h"

class PredicateConnectionClosed : public Threading::CPredicateBase<CCommonJobBase> {
public:
    explicit PredicateConnectionClosed(const _bstr_t& communicationReference)
        : communicationReference_(communicationReference)
    {
    }
    bool operator()(CCommonJobBase* job) override;

private:
    _bstr_t communicationReference_;
};
