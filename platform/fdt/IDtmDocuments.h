/*
 * Declares four separate COM interfaces that exchange texts with a DTM, then describes each to the
 * proxy macros. Each derives directly from IDispatch, so a caller holding one reaches another
 * through QueryInterface, not by a cast. BSTRs returned through out parameters follow the COM
 * rule: the callee allocates them and the caller frees them with SysFreeString.
 */
#pragma once
// The DTM's document interfaces: parameters, information, documentation and which user-interface
// control shows a function. Texts are XML documents; function calls are FDTFunctionCall documents.
#include "platform/com/Proxy.h"

class IDtmParameter : public IDispatch {
public:
    // parameterPath: "FDT" asks for the whole document.
    virtual HRESULT GetParameters(BSTR parameterPath, BSTR* document) = 0;
    // The HRESULT tells whether the call itself worked, while accepted carries the DTM's verdict
    // on the document, so a caller has to look at both.
    virtual HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted) = 0;

protected:
    ~IDtmParameter() = default;
};
ZX_COM_INTERFACE_ID(IDtmParameter, "{036D147D-387B-11D4-86E1-00E0987270B9}");

class IDtmInformation : public IDispatch {
public:
    virtual HRESULT GetInformation(BSTR* document) = 0;

protected:
    ~IDtmInformation() = default;
};
ZX_COM_INTERFACE_ID(IDtmInformation, "{036D147F-387B-11D4-86E1-00E0987270B9}");

class IDtmDocumentation : public IDispatch {
public:
    virtual HRESULT GetDocumentation(BSTR functionCall, BSTR* document) = 0;

protected:
    ~IDtmDocumentation() = default;
};
ZX_COM_INTERFACE_ID(IDtmDocumentation, "{036D147C-387B-11D4-86E1-00E0987270B9}");

// The class id comes back without braces, unlike the 38-character ids written in this code, so a
// parser that expects braces needs them added first.
class IDtmActiveXInformation : public IDispatch {
public:
    // classId: the control's class id, 36 characters without braces.
    virtual HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) = 0;
    virtual HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) = 0;

protected:
    ~IDtmActiveXInformation() = default;
};
ZX_COM_INTERFACE_ID(IDtmActiveXInformation, "{036D1480-387B-11D4-86E1-00E0987270B9}");

// The number beside a method is its argument count, out parameters included: parameterPath and
// document make 2 for GetParameters.
ZX_COM_PROXY_BEGIN(IDtmParameter)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetParameters, 2)
    ZX_COM_PROXY_METHOD(SetParameters, 3)
ZX_COM_PROXY_END(IDtmParameter)

ZX_COM_PROXY_BEGIN(IDtmInformation)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetInformation, 1)
ZX_COM_PROXY_END(IDtmInformation)

ZX_COM_PROXY_BEGIN(IDtmDocumentation)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetDocumentation, 2)
ZX_COM_PROXY_END(IDtmDocumentation)

ZX_COM_PROXY_BEGIN(IDtmActiveXInformation)
    ZX_COM_PROXY_DISPATCH
    ZX_COM_PROXY_METHOD(GetActiveXGuid, 2)
    ZX_COM_PROXY_METHOD(GetActiveXProgId, 2)
ZX_COM_PROXY_END(IDtmActiveXInformation)
