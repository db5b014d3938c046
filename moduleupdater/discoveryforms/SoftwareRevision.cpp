#include "moduleupdater/discoveryforms/SoftwareRevision.h"

#include "moduleupdater/discoveryforms/DiscoveryFormTexts.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace moduleupdater {

namespace {

constexpr std::size_t kLongestRevision = 10;

// The decimal number at the start of the text (leading blanks and a sign as strtol takes them), 0
// when there is none. At most ten characters reach here, so it stays small.
long LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

} // namespace

std::uint16_t SoftwareRevisionValue(std::string_view revision)
{
    if (revision.empty() || revision.size() > kLongestRevision)
        return 0;
    std::string upper(revision);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t v = upper.find('V');
    const std::size_t dot = upper.find('.');
    if (v == std::string::npos || dot == std::string::npos)
        return 0;
    const long major = LeadingNumber(std::string_view(upper).substr(v + 1));
    const long minor = LeadingNumber(std::string_view(upper).substr(dot + 1));
    return static_cast<std::uint16_t>(static_cast<unsigned long>(major * 4096) | static_cast<unsigned long>(minor));
}

bool LedRequestSupported(std::string_view stationType, std::string_view softwareRevision)
{
    return !(SoftwareRevisionValue(softwareRevision) < SoftwareRevisionValue(discoverytexts::LedMinimumRevision)
        && stationType == discoverytexts::LedLimitedStationType);
}

} // namespace moduleupdater
