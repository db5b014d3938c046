#pragma once
// IDispatch, the base of the dual interfaces. Calls go through the interface tables (early
// binding); the late-binding methods exist for the table layout and answer E_NOTIMPL unless a
// class implements them.
#include "platform/com/Variant.h"

using DISPID = LONG;
using MEMBERID = DISPID;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};

// Type information is not provided; the type exists for the IDispatch signatures.
class ITypeInfo : public IUnknown {
protected:
    ~ITypeInfo() = default;
};
ZX_COM_INTERFACE_ID(ITypeInfo, "{00020401-0000-0000-C000-000000000046}");

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};
ZX_COM_INTERFACE_ID(IDispatch, "{00020400-0000-0000-C000-000000000046}");

inline constexpr IID IID_IDispatch = com::uuidOf<IDispatch>();
inline constexpr IID IID_NULL = GUID_NULL;

// Defines the four IDispatch methods inside a class that implements one or more dual interfaces:
// no type information, no late binding. One definition serves every dual table of the class.
#define ZX_COM_DISPATCH_WITHOUT_TYPEINFO                                                              \
    HRESULT GetTypeInfoCount(UINT* count) override                                                \
    {                                                                                             \
        if (count == nullptr)                                                                     \
            return E_POINTER;                                                                     \
        *count = 0;                                                                               \
        return S_OK;                                                                              \
    }                                                                                             \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override                                    \
    {                                                                                             \
        if (info == nullptr)                                                                      \
            return E_POINTER;                                                                     \
        *info = nullptr;                                                                          \
        return E_NOTIMPL;                                                                         \
    }                                                                                             \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; } \
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override \
    {                                                                                             \
        return E_NOTIMPL;                                                                         \
    }
