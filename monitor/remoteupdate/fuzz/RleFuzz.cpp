// Feeds arbitrary bytes to the monitor's packing calls: unpacking (the first byte picks the room)
// never reads past the data or writes past the room, and whatever packs unpacks to the same bytes.
#include "monitor/remoteupdate/Rle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t room = static_cast<std::size_t>(data[0]) * 21;
    std::vector<std::uint8_t> out(room);
    const int unpacked = monitor::RleUnpack(data + 1, size - 1, out.data(), out.size());
    if (unpacked > static_cast<int>(room))
        std::abort();

    std::vector<std::uint8_t> packed(room);
    const int packedLength = monitor::RlePack(data + 1, size - 1, packed.data(), packed.size());
    if (packedLength > 0) {
        std::vector<std::uint8_t> back(size - 1);
        const int backLength = monitor::RleUnpack(packed.data(), static_cast<std::size_t>(packedLength), back.data(), back.size());
        if (backLength != static_cast<int>(size - 1) || !std::equal(back.begin(), back.end(), data + 1))
            std::abort();
    }
    return 0;
}
