#include "implementation/dtmbaselibrary/SchemaVersion.h"

#include <algorithm>
#include <limits>

namespace {

// The difference of two parts, held to the 32-bit range so that its sign is always right, also for
// parts far apart (a peer may announce any number).
std::int32_t difference(std::uint32_t a, std::uint32_t b)
{
    const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(d, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t SchemaVersion::Compare(const SchemaVersion& other) const
{
    return Compare(other.Major, other.Minor, other.Release, other.Build);
}

std::int32_t SchemaVersion::Compare(std::uint32_t major, std::uint32_t minor, std::uint32_t release,
                                    std::uint32_t build) const
{
    if (Major != major)
        return difference(Major, major);
    if (Minor != minor)
        return difference(Minor, minor);
    if (Release != release)
        return difference(Release, release);
    return difference(Build, build);
}
