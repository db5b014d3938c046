#pragma once
// Error information: a description, a source and an interface id that a failing method publishes
// for its caller, kept per thread (SetErrorInfo on the thread that fails, GetErrorInfo on the same
// thread reads it once).
#include "platform/com/Unknown.h"

class IErrorInfo : public IUnknown {
public:
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};
ZX_COM_INTERFACE_ID(IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}");

class ICreateErrorInfo : public IUnknown {
public:
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};
ZX_COM_INTERFACE_ID(ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}");

class ISupportErrorInfo : public IUnknown {
public:
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};
ZX_COM_INTERFACE_ID(ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}");

inline constexpr IID IID_IErrorInfo = com::uuidOf<IErrorInfo>();
inline constexpr IID IID_ICreateErrorInfo = com::uuidOf<ICreateErrorInfo>();
inline constexpr IID IID_ISupportErrorInfo = com::uuidOf<ISupportErrorInfo>();

// A new, empty error object (it offers both ICreateErrorInfo and IErrorInfo).
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Replaces the calling thread's error object (null clears it). reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the calling thread's error object to the caller and clears it; S_FALSE and null when none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
