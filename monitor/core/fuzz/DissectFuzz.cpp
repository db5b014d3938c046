// Dissects arbitrary bodies with each kind of number conversion; the first byte picks the conversion
// and a small buffer size, so the arena limit is reached as well.
#include "monitor/core/HttpResponse.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    monitor::HttpResponse response;
    response.SetBufferSize((mode & 4) ? 64 : body.size() + 1);
    response.SetBody(body);
    if (response.DisectResponse((mode & 1) != 0, (mode & 2) != 0) == 0) {
        int fields = 0;
        for (const auto& group : response.MajorItems)
            for (const auto& item : group.MinorItems)
                fields += item.DisectedCount;
        if (response.MajorItemCount > 0 && fields < response.MajorItemCount)
            __builtin_trap();
    }
    return 0;
}
