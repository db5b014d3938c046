/*
 * Converts between dotted text and a host-order 32-bit number, the first part being the top byte
 * in both directions.
 */
#include "platform/net/Ipv4Text.h"

namespace net {

std::optional<std::uint32_t> parseDottedQuad(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::uint32_t address = 0;
    std::size_t at = 0;
    // A "." is demanded before every part but the first, so "10.1" fails at the third part.
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        unsigned value = 0;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // The digit limit also bounds value at 999.
            if (++digits > 3)
                return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
        }
        if (digits == 0 || value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    // "1.2.3.4.5" still has ".5" left here.
    if (at != text.size())
        return std::nullopt;
    return address;
}

std::string formatDottedQuad(std::uint32_t address)
{
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.'
        + std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

} // namespace net
