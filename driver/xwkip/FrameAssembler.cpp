/*
 * Cuts a byte stream into frames that start with their own length. The caller fills space(),
 * reports the count to commit() and repeats. No more room is offered than the current frame needs,
 * so the next frame's bytes stay unread.
 */
#include "driver/xwkip/FrameAssembler.h"

#include "platform/win32/ByteReader.h"

namespace xwkip {

void FrameAssembler::reset()
{
    held_ = 0;
    expected_ = 0;
    complete_ = false;
    broken_ = Result::NeedMore;
}

std::span<std::uint8_t> FrameAssembler::space()
{
    if (complete_)
        reset();
    // A bad length sticks until reset(), because the next frame's start is no longer known.
    if (broken_ != Result::NeedMore)
        return {};
    // For a frame of length 10 this offers 2 bytes, then the remaining 8, as the length counts
    // itself.
    const std::size_t wanted = expected_ == 0 ? 2 : expected_;
    return std::span<std::uint8_t>(buffer_).subspan(held_, wanted - held_);
}

FrameAssembler::Result FrameAssembler::commit(std::size_t count)
{
    if (complete_)
        reset();
    if (broken_ != Result::NeedMore)
        return broken_;
    const std::size_t wanted = expected_ == 0 ? 2 : expected_;
    held_ += count < wanted - held_ ? count : wanted - held_;
    if (expected_ == 0 && held_ == 2) {
        const std::uint16_t length = win32::readU16le(buffer_, 0).value_or(0);
        if (length > kMaxFrameLength || length < kMinFrameLength) {
            broken_ = length > kMaxFrameLength ? Result::LengthTooLarge : Result::LengthTooSmall;
            return broken_;
        }
        expected_ = length;
    }
    if (expected_ != 0 && held_ == expected_) {
        complete_ = true;
        return Result::Frame;
    }
    return Result::NeedMore;
}

} // namespace xwkip
