#pragma once
// The persistence interfaces through which the frame application saves and loads a DTM's data set.
#include "platform/com/Stream.h"

class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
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
