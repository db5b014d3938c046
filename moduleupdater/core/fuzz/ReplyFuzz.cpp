// Feeds arbitrary bytes to the reply checks and decoders as if they had come from a head station.
// The first byte chooses the expected payload length, the second the expected command.
#include "moduleupdater/core/DivuzezaFrame.h"
#include "moduleupdater/core/ModuleInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::span<const std::uint8_t> received(data + 2, size - 2);
    const std::size_t expected = data[0] * 8u;
    if (moduleupdater::CheckReply(received, expected, data[1]) == moduleupdater::ReplyCheck::Ok) {
        const auto payload = received.subspan(4, expected);
        moduleupdater::ModuleInfo info;
        moduleupdater::DecodeModuleInfo(payload, info);
        // The secondary-processor block as a module may send it, of any length up to 64 bytes.
        const std::size_t block = payload.size() < info.SecProcData.size() ? payload.size() : info.SecProcData.size();
        for (std::size_t i = 0; i < block; ++i)
            info.SecProcData[i] = payload[i];
        info.SecProcDataLength = static_cast<std::uint8_t>(block);
        const std::size_t count = moduleupdater::SecProcCount(info);
        for (std::size_t p = 0; p <= count; ++p)
            moduleupdater::SecProcVersionOf(info, p);
    }
    return 0;
}
