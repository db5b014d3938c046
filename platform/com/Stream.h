#pragma once
// IStream, the byte stream through which the frame application hands the DTM its data set, and a
// stream over memory (CreateStreamOnHGlobal), whose methods may run on any thread (it is agile).
#include "platform/com/Proxy.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGC_DEFAULT = 0;

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};
ZX_COM_INTERFACE_ID(ISequentialStream, "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");

class IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* statistics, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;

protected:
    ~IStream() = default;
};
ZX_COM_INTERFACE_ID(IStream, "{0000000C-0000-0000-C000-000000000046}");

ZX_COM_PROXY_BEGIN(ISequentialStream)
    ZX_COM_PROXY_METHOD(Read, 3)
    ZX_COM_PROXY_METHOD(Write, 3)
ZX_COM_PROXY_END(ISequentialStream)

ZX_COM_PROXY_BEGIN(IStream)
    ZX_COM_PROXY_METHOD(Read, 3)
    ZX_COM_PROXY_METHOD(Write, 3)
    ZX_COM_PROXY_METHOD(Seek, 3)
    ZX_COM_PROXY_METHOD(SetSize, 1)
    ZX_COM_PROXY_METHOD(CopyTo, 4)
    ZX_COM_PROXY_METHOD(Commit, 1)
    ZX_COM_PROXY_METHOD(Revert, 0)
    ZX_COM_PROXY_METHOD(LockRegion, 3)
    ZX_COM_PROXY_METHOD(UnlockRegion, 3)
    ZX_COM_PROXY_METHOD(Stat, 2)
    ZX_COM_PROXY_METHOD(Clone, 1)
ZX_COM_PROXY_END(IStream)

inline constexpr IID IID_ISequentialStream = com::uuidOf<ISequentialStream>();
inline constexpr IID IID_IStream = com::uuidOf<IStream>();

using HGLOBAL = void*;

// A new stream over growable memory. Only a null memory handle is accepted (the stream allocates
// its own); the memory lives as long as the stream and its clones. Reads past the end deliver what
// is there and answer S_OK; writes past the end grow the stream, filling any gap with zeros.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);

// Hands an interface to another thread of this process: the stream carries the pointer, and
// CoGetInterfaceAndReleaseStream on the other thread takes it out (once) and releases the stream.
// The pointer is marshalled as the global interface table does it (a proxy in another apartment).
HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, IStream** stream);
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID iid, void** object);
