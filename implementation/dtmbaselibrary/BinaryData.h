#pragma once
// A growable byte buffer with 16-, 24- and 32-bit values in a selectable byte order, for PROFIBUS
// telegram data.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

#include <cstdint>
#include <memory>

class CBinaryData {
public:
    enum ByteOrder : std::int32_t {
        LeastSignificantFirst = 0,
        MostSignificantFirst = 1,
    };

    CBinaryData() = default;
    CBinaryData(const CBinaryData& other);
    CBinaryData& operator=(const CBinaryData& other);
    virtual ~CBinaryData() = default;

    friend bool operator==(const CBinaryData& a, const CBinaryData& b);

    // Grows the array to exactly n bytes when n exceeds the capacity; the new bytes are zero.
    void Reserve(std::uint32_t n);
    void Clear();
    // Null bytes or n = 0 clear.
    void Assign(const BYTE* bytes, std::uint32_t n);
    void AssignFromText(const OLECHAR* text, bool removeBlanks);
    // Writes n bytes at the offset, growing the buffer; a gap before the offset reads as zeros.
    // range_error "Invalid index at CBinaryData::Write" when the end would pass 4 GiB.
    void Write(const BYTE* bytes, std::uint32_t n, std::uint32_t offset);
    // Copies what there is of n bytes at the offset and returns the count.
    // runtime_error "Invalid index at CBinaryData::Read" for an offset at or past the end.
    std::uint32_t Read(BYTE* destination, std::uint32_t n, std::uint32_t offset) const;
    // 4 bytes at the offset in the buffer's byte order (missing bytes at the end read as 0).
    std::uint32_t ReadUInt32(std::uint32_t offset) const;
    void WriteUInt32(std::uint32_t value, std::uint32_t offset);
    // Each returns the offset of the appended value (the size before the append).
    std::uint32_t AppendUInt16(std::uint16_t value);
    // range_error "Value is too large for an UInt24" above 0xFFFFFF.
    std::uint32_t AppendUInt24(std::uint32_t value);
    std::uint32_t AppendUInt32(std::uint32_t value);

    void SetByteOrder(std::int32_t order) { byteOrder_ = order; }
    std::int32_t GetByteOrder() const { return byteOrder_; }
    const BYTE* GetData() const { return data_.get(); }
    BYTE* GetData() { return data_.get(); }
    std::uint32_t GetSize() const { return size_; }
    std::uint32_t GetCapacity() const { return capacity_; }
    // Upper-case hexadecimal of the bytes in use ("" for none).
    _bstr_t ToHexString() const;

private:
    // The value's low `width` bytes in the buffer's byte order.
    void valueBytes(std::uint32_t value, int width, BYTE* out) const;

    std::unique_ptr<BYTE[]> data_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::int32_t byteOrder_ = LeastSignificantFirst;
};

inline bool operator!=(const CBinaryData& a, const CBinaryData& b)
{
    return !(a == b);
}
