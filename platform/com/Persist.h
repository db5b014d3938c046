/*
 * Declares three COM persistence interfaces with their ids and cross-apartment proxies. IPersist
 * only names the class; the two stream interfaces each extend it with a dirty check, load, save
 * and a size limit. A call from another apartment goes through the proxy, which marshals the
 * IStream pointer of Load and Save and runs the method on the object's thread.
 */
#pragma once
// The persistence interfaces through which the frame application saves and loads a DTM's data set.
#include "platform/com/Stream.h"

class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    // Protected and non-virtual, so nobody can delete an object through this interface; its
    // lifetime is ended by Release alone.
    ~IPersist() = default;
};
ZX_COM_INTERFACE_ID(IPersist, "{0000010C-0000-0000-C000-000000000046}");

class IPersistStream : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

protected:
    ~IPersistStream() = default;
};
ZX_COM_INTERFACE_ID(IPersistStream, "{00000109-0000-0000-C000-000000000046}");

// Derives from IPersist and not from IPersistStream, so pointers of the two types don't convert to
// each other and an object has to answer QueryInterface for each id.
class IPersistStreamInit : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};
ZX_COM_INTERFACE_ID(IPersistStreamInit, "{7FD52380-4E07-101B-AE2D-08002B2EC713}");

inline constexpr IID IID_IPersist = com::uuidOf<IPersist>();
inline constexpr IID IID_IPersistStream = com::uuidOf<IPersistStream>();
inline constexpr IID IID_IPersistStreamInit = com::uuidOf<IPersistStreamInit>();

// A new interface method also needs a line here with its parameter count; without it the final
// proxy class stays abstract and its registration doesn't compile.
ZX_COM_PROXY_BEGIN(IPersist)
    ZX_COM_PROXY_METHOD(GetClassID, 1)
ZX_COM_PROXY_END(IPersist)

ZX_COM_PROXY_BEGIN(IPersistStream)
    ZX_COM_PROXY_METHOD(GetClassID, 1)
    ZX_COM_PROXY_METHOD(IsDirty, 0)
    ZX_COM_PROXY_METHOD(Load, 1)
    ZX_COM_PROXY_METHOD(Save, 2)
    ZX_COM_PROXY_METHOD(GetSizeMax, 1)
ZX_COM_PROXY_END(IPersistStream)

ZX_COM_PROXY_BEGIN(IPersistStreamInit)
    ZX_COM_PROXY_METHOD(GetClassID, 1)
    ZX_COM_PROXY_METHOD(IsDirty, 0)
    ZX_COM_PROXY_METHOD(Load, 1)
    ZX_COM_PROXY_METHOD(Save, 2)
    ZX_COM_PROXY_METHOD(GetSizeMax, 1)
    ZX_COM_PROXY_METHOD(InitNew, 0)
ZX_COM_PROXY_END(IPersistStreamInit)
