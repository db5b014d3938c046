#pragma once
// The frame's audit trail: a DTM opens a transaction, reports events in it and closes it.
#include "platform/com/Proxy.h"

class IDtmAuditTrailEvents : public IDispatch {
public:
    virtual HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* accepted) = 0;
    // auditTrail: an audit-trail document.
    virtual HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrail) = 0;
    virtual HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* accepted) = 0;

protected:
    ~IDtmAuditTrailEvents() = default;
};
ZX_COM_INTERFACE_ID(IDtmAuditTrailEvents, "{036D1479-387B-11D4-86E1-00E0987270B9}");

ZX_COM_PROXY_BEGIN(IDtmAuditTrailEvents)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(OnStartTransaction, 2)
    ZX_COM_PROXY_METHOD(OnAuditTrailEvent, 2)
    ZX_COM_PROXY_METHOD(OnEndTransaction, 2)
ZX_COM_PROXY_END(IDtmAuditTrailEvents)
