#pragma once
// A fixed-size byte ring holding whole frames back to back. Not locked: the client that owns it
// guards it with its own mutex.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace xwkip {

class ByteRing {
public:
    // A size of 0 is taken as 1.
    explicit ByteRing(std::size_t size);

    std::size_t size() const { return data_.size(); }
    std::size_t used() const { return used_; }
    std::size_t room() const { return data_.size() - used_; }

    // Appends all of bytes, wrapping at the end of the storage, or nothing when they do not fit.
    bool append(std::span<const std::uint8_t> bytes);
    // Copies min(out.size(), used()) bytes from the oldest on; returns that count.
    std::size_t peek(std::span<std::uint8_t> out) const;
    // As peek, and the bytes are gone.
    std::size_t take(std::span<std::uint8_t> out);
    void reset();

private:
    std::vector<std::uint8_t> data_;
    std::size_t readPos_ = 0;
    std::size_t writePos_ = 0;
    std::size_t used_ = 0;
};

} // namespace xwkip
