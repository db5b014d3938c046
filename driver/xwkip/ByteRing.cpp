/*
 * Keeps bytes in arrival order in fixed storage. Appending moves the write position and taking
 * moves the read position; both are equal when the ring is empty and when it is full, so the
 * separate count tells the two apart.
 */
#include "driver/xwkip/ByteRing.h"

#include <algorithm>

namespace xwkip {

ByteRing::ByteRing(std::size_t size)
    : data_(size == 0 ? 1 : size, 0)
{
}

bool ByteRing::append(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > room())
        return false;
    // With size 8 and writePos_ 6, five bytes go two to the end and three to the start, leaving
    // writePos_ at 3.
    const std::size_t first = std::min(bytes.size(), data_.size() - writePos_);
    std::copy_n(bytes.begin(), first, data_.begin() + static_cast<std::ptrdiff_t>(writePos_));
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(), data_.begin());
    writePos_ = (writePos_ + bytes.size()) % data_.size();
    used_ += bytes.size();
    return true;
}

std::size_t ByteRing::peek(std::span<std::uint8_t> out) const
{
    const std::size_t count = std::min(out.size(), used_);
    const std::size_t first = std::min(count, data_.size() - readPos_);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(readPos_), first, out.begin());
    std::copy_n(data_.begin(), count - first, out.begin() + static_cast<std::ptrdiff_t>(first));
    return count;
}

std::size_t ByteRing::take(std::span<std::uint8_t> out)
{
    const std::size_t count = peek(out);
    readPos_ = (readPos_ + count) % data_.size();
    used_ -= count;
    return count;
}

void ByteRing::reset()
{
    readPos_ = 0;
    writePos_ = 0;
    used_ = 0;
}

} // namespace xwkip
