// Feeds arbitrary bytes, as a head station might send them, through the completeness test in every
// split the first byte chooses, then through the escape decoding of the body.
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/HttpMessage.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    ++data;
    --size;
    std::vector<char> buffer(monitor::ResponseBufferSize, '\0');
    const std::size_t usable = size < buffer.size() - 1 ? size : buffer.size() - 1;
    std::size_t received = 0;
    while (received < usable) {
        const std::size_t more = usable - received < step ? usable - received : step;
        std::memcpy(buffer.data() + received, data + received, more);
        received += more;
        const monitor::MessageTestResult result = monitor::TestHttpMessage(buffer.data(), received, buffer.size());
        if (result.state == monitor::MessageState::Complete) {
            if (result.bodyLength > received || buffer[result.bodyLength] != '\0')
                __builtin_trap();
            monitor::DecodePercentEscapes(buffer.data(), result.bodyLength);
            break;
        }
        if (result.state != monitor::MessageState::Incomplete)
            break;
    }
    return 0;
}
