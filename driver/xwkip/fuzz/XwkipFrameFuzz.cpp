// Feeds arbitrary bytes to everything that reads bytes from a head station: the stream cutter, the
// frame check and the unpacker. Also checks that any payload survives encoding and decoding.
#include "driver/xwkip/FrameAssembler.h"
#include "driver/xwkip/Rle.h"
#include "driver/xwkip/XwkipFrame.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);

    // The byte stream as the receive thread sees it, in uneven chunks.
    auto assembler = std::make_unique<xwkip::FrameAssembler>();
    auto record = std::make_unique<xwkip::ReceivedFrame>();
    std::size_t position = 0;
    std::size_t chunk = 1;
    while (position < input.size()) {
        const auto space = assembler->space();
        if (space.empty())
            break; // a refused length field: the client closes the connection here
        const std::size_t count = std::min({space.size(), input.size() - position, chunk});
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position), count, space.begin());
        position += count;
        chunk = chunk % 7 + 1;
        if (assembler->commit(count) == xwkip::FrameAssembler::Result::Frame)
            xwkip::DecodeFrame(assembler->frame(), *record);
    }

    // A frame as a whole, and a packed payload on its own.
    xwkip::DecodeFrame(input, *record);
    std::array<std::uint8_t, xwkip::kMaxPayload> out;
    xwkip::RleUnpack(input, out);

    // Whatever the payload, the receiver gets back exactly what was sent.
    const auto payload = input.first(std::min(input.size(), xwkip::kMaxPayload));
    std::vector<std::uint8_t> frame;
    if (xwkip::EncodeFrame(514, 0, payload, frame) < 0 || xwkip::DecodeFrame(frame, *record) != xwkip::FrameStatus::Ok
        || !std::equal(payload.begin(), payload.end(), record->data().begin(), record->data().end()))
        std::abort();
    return 0;
}
