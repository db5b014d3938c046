#pragma once
// The typed reader and writer on the stream of the DTM data set: 32-bit values, texts and VARIANTs in
// fixed byte layouts (all little-endian), a remembered seek position and block copies.
//
//   DWORD    4 bytes
//   Text     u32 N = 2 x code units, then the UTF-16LE code units, no terminator (N = 0 for "")
//   VARIANT  u16 VARTYPE, then by type:
//              VT_I1, VT_UI1: 1 byte; VT_I2, VT_UI2, VT_BOOL: 2; VT_I4, VT_R4, VT_ERROR, VT_UI4,
//              VT_INT, VT_UINT: 4; VT_R8, VT_CY, VT_DATE, VT_I8, VT_UI8: 8;
//              VT_DISPATCH, VT_UNKNOWN: 16 zero bytes (a null object; other objects are refused);
//              any other type: the value as text, u32 M = 2 x length + 2 (0 for a null text), the
//              code units and one 0x0000.
//
// Errors are CBaseExceptions: 522 "Stream error" with the failing result as message, 528 "Class is
// not initialized" without a stream. Nothing read from the stream is trusted: counts and lengths are
// bounded by the bytes left, and damaged values raise 522 instead of being used.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

#include <cstdint>

class CStreamWrapper {
public:
    // Keeps a reference on the stream (which may be null).
    explicit CStreamWrapper(IStream* stream);
    virtual ~CStreamWrapper() = default;
    CStreamWrapper(const CStreamWrapper&) = delete;
    CStreamWrapper& operator=(const CStreamWrapper&) = delete;

    // A new stream over memory, freed with its last reference; 534 "IStream" on failure.
    static com::ComPtr<IStream> CreateMemoryStream();

    // Keeps the current position and returns its low 32 bits.
    std::uint32_t StoreSeekPointer();
    void RestoreSeekPointer();
    // COM error E_POINTER without a stream.
    void ResetSeekPointer();

    std::uint32_t ReadDWORD();
    void WriteDWORD(std::uint32_t value);
    // The text layout; the errors of CStringUtilities pass through.
    _bstr_t ReadString();
    void WriteString(const _bstr_t& text);
    // The VARIANT layout. A value that has no stream form (VT_NULL, arrays, objects) raises 522.
    void WriteVariant(const VARIANT& value);
    // Replaces *value; on failure *value is empty and the stream stands where the value began.
    void ReadVariant(VARIANT* value);

    // Before reading a data set the frame application hands over: reading starts at the current
    // position, except that a stream standing at its very end is read from its start.
    void FindInitialReadPosition();

    // The current position (the number of bytes written since position 0); COM error E_POINTER for
    // a null stream.
    static std::uint32_t GetDataSizeInBytes(IStream* stream);
    std::uint32_t GetSize();
    // Bytes from the current position to the end of the stream.
    std::uint64_t GetBytesLeft();
    // Copies up to byteCount bytes from source to destination, each from its current position;
    // returns the number of bytes written. COM error E_POINTER for a null stream.
    static std::uint32_t CopyStreamBlock(IStream* source, IStream* destination, std::uint32_t byteCount);

    IStream* GetStream() const { return stream_.get(); }

private:
    IStream* requireStream(const CallSite& method) const;
    std::uint64_t seek(const CallSite& method, std::int64_t offset, DWORD origin);
    // Reads exactly `size` bytes or raises 522.
    void readExactly(const CallSite& method, void* buffer, ULONG size);
    void writeExactly(const CallSite& method, const void* buffer, ULONG size);

    com::ComPtr<IStream> stream_;
    std::uint64_t storedPosition_ = 0;
};
