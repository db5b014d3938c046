#pragma once
// Bytes in and out of a stream: a memory stream that holds given bytes, and everything a stream
// holds. Defined beside the memory stream (MemoryStream.cpp).
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace com {

// A new memory stream holding the `size` bytes at `data`, standing at its start; null when the
// stream cannot be made or does not take every byte.
ComPtr<IStream> streamOf(const std::uint8_t* data, std::size_t size);
ComPtr<IStream> streamOf(const std::vector<std::uint8_t>& bytes);

// Everything the stream holds, from position 0 to its end; the stream's position is kept. Empty for
// a null stream or one that cannot seek; a failing read ends the bytes there.
std::vector<std::uint8_t> bytesOf(IStream* stream);

} // namespace com
