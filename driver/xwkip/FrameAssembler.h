#pragma once
// Cuts a TCP byte stream into whole XWKIP frames. It asks for the two bytes of the length field
// first and then for exactly the rest of that frame, so it never holds bytes of the next frame. A
// length field outside 8..5128 cannot be resynchronised; the caller closes the connection.
#include "driver/xwkip/XwkipFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace xwkip {

class FrameAssembler {
public:
    enum class Result { NeedMore, Frame, LengthTooLarge, LengthTooSmall };

    // Where the next received bytes go: never more than the current frame still lacks.
    std::span<std::uint8_t> space();
    // Takes count bytes written into space().
    Result commit(std::size_t count);
    // The frame completed by the last commit (whole, length field first).
    std::span<const std::uint8_t> frame() const { return {buffer_.data(), complete_ ? expected_ : 0}; }
    std::size_t held() const { return complete_ ? 0 : held_; }
    void reset();

private:
    std::array<std::uint8_t, kMaxFrameLength> buffer_ {};
    std::size_t held_ = 0;
    std::size_t expected_ = 0; // whole frame length, 0 until the length field is in
    bool complete_ = false;
    Result broken_ = Result::NeedMore; // the length error once the length field was refused
};

} // namespace xwkip
