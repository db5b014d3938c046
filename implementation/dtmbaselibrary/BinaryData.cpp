/*
 * Keeps bytes in one owned array with separate counts for the bytes in use and the bytes
 * allocated. Assign and the integer writers end in Reserve, directly or through Write, and that is
 * where the array grows. Bytes past the size may be left over from earlier contents, so Write
 * clears a gap before exposing it. The byte order affects only how integers are encoded and
 * decoded, not the stored bytes.
 */
#include "implementation/dtmbaselibrary/BinaryData.h"

#include "implementation/dtmbaselibrary/Conversions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

CBinaryData::CBinaryData(const CBinaryData& other)
{
    *this = other;
}

CBinaryData& CBinaryData::operator=(const CBinaryData& other)
{
    if (this == &other)
        return *this;
    // The new array is filled before any member changes, so a failed allocation leaves the target
    // as it was.
    std::unique_ptr<BYTE[]> copy;
    if (other.capacity_ != 0) {
        copy = std::make_unique<BYTE[]>(other.capacity_);
        std::copy_n(other.data_.get(), other.capacity_, copy.get());
    }
    data_ = std::move(copy);
    size_ = other.size_;
    capacity_ = other.capacity_;
    byteOrder_ = other.byteOrder_;
    return *this;
}

bool operator==(const CBinaryData& a, const CBinaryData& b)
{
    // Only the bytes in use count; capacity and byte order may differ between equal buffers.
    return a.size_ == b.size_ && (a.size_ == 0 || std::equal(a.data_.get(), a.data_.get() + a.size_, b.data_.get()));
}

void CBinaryData::Reserve(std::uint32_t n)
{
    if (n <= capacity_)
        return;
    auto grown = std::make_unique<BYTE[]>(n); // zero-filled
    if (capacity_ != 0)
        std::copy_n(data_.get(), capacity_, grown.get());
    // The copy above took the whole old capacity, so leftovers past the size are zeroed again
    // here.
    std::fill(grown.get() + size_, grown.get() + n, BYTE{0});
    data_ = std::move(grown);
    capacity_ = n;
}

void CBinaryData::Clear()
{
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

void CBinaryData::Assign(const BYTE* bytes, std::uint32_t n)
{
    if (bytes == nullptr || n == 0) {
        Clear();
        return;
    }
    // A smaller n keeps the larger array, and the old bytes past n stay in it beyond the size.
    Reserve(n);
    std::copy_n(bytes, n, data_.get());
    size_ = n;
}

void CBinaryData::AssignFromText(const OLECHAR* text, bool removeBlanks)
{
    // Conversion comes first, so text that is refused throws before the buffer is touched. Empty
    // text gives no bytes and clears it.
    const auto bytes = CConversions::to_byte_array(text, removeBlanks);
    Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void CBinaryData::Write(const BYTE* bytes, std::uint32_t n, std::uint32_t offset)
{
    // The sum is taken in 64 bits because offset + n could wrap in 32.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + n;
    if (end > 0xFFFFFFFFull)
        throw std::range_error("Invalid index at CBinaryData::Write");
    // Writing inside the used range never shrinks it. With size 2, offset 5 and n 3 the new size
    // is 8, and bytes 2 to 4 become zero.
    const auto newSize = static_cast<std::uint32_t>(std::max<std::uint64_t>(size_, end));
    Reserve(newSize);
    if (offset > size_) // bytes beyond the size may hold old data
        std::fill(data_.get() + size_, data_.get() + offset, BYTE{0});
    if (n != 0 && bytes != nullptr)
        std::copy_n(bytes, n, data_.get() + offset);
    size_ = newSize;
}

std::uint32_t CBinaryData::Read(BYTE* destination, std::uint32_t n, std::uint32_t offset) const
{
    if (offset >= size_)
        throw std::runtime_error("Invalid index at CBinaryData::Read");
    // With size 10, offset 8 and n 4 the end is cut from 12 to 10, so 2 bytes are copied.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(offset) + n, size_) - offset);
    std::copy_n(data_.get() + offset, count, destination);
    return count;
}

std::uint32_t CBinaryData::ReadUInt32(std::uint32_t offset) const
{
    // Zeroed because Read may fill fewer than 4. If only AA BB remain, the result is 0xAABB0000
    // most significant first and 0x0000BBAA otherwise.
    BYTE bytes[4] = {};
    Read(bytes, 4, offset);
    std::uint32_t value = 0;
    if (byteOrder_ == MostSignificantFirst) {
        for (const BYTE b : bytes)
            value = (value << 8) | b;
    } else {
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | bytes[i];
    }
    return value;
}

void CBinaryData::valueBytes(std::uint32_t value, int width, BYTE* out) const
{
    // Produces the least significant byte first: 0x1234 at width 2 gives 34 12, which the reversal
    // turns into 12 34.
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<BYTE>(value >> (8 * i));
    if (byteOrder_ == MostSignificantFirst)
        std::reverse(out, out + width);
}

void CBinaryData::WriteUInt32(std::uint32_t value, std::uint32_t offset)
{
    BYTE bytes[4];
    valueBytes(value, 4, bytes);
    Write(bytes, 4, offset);
}

std::uint32_t CBinaryData::AppendUInt16(std::uint16_t value)
{
    // Taken before the write, because Write moves the size.
    const std::uint32_t offset = size_;
    BYTE bytes[2];
    valueBytes(value, 2, bytes);
    Write(bytes, 2, offset);
    return offset;
}

std::uint32_t CBinaryData::AppendUInt24(std::uint32_t value)
{
    if (value > 0xFFFFFFu)
        throw std::range_error("Value is too large for an UInt24");
    const std::uint32_t offset = size_;
    BYTE bytes[3];
    valueBytes(value, 3, bytes);
    Write(bytes, 3, offset);
    return offset;
}

std::uint32_t CBinaryData::AppendUInt32(std::uint32_t value)
{
    const std::uint32_t offset = size_;
    BYTE bytes[4];
    valueBytes(value, 4, bytes);
    Write(bytes, 4, offset);
    return offset;
}

_bstr_t CBinaryData::ToHexString() const
{
    // A buffer that is reserved but unused has an array and no size, a combination to_hex_string
    // rejects, so it is answered here.
    return size_ == 0 ? _bstr_t() : CConversions::to_hex_string(data_.get(), size_);
}
