/*
 * Decides whether a device's software is new enough for a command. The public checks find the row
 * for feature and station type through FindFeatureRow, then compare versions as numbers from
 * ParseVersion, not as text.
 */
#include "discovery/core/Versioncontrol.h"

#include "monitor/base/TextUtilities.h"

#include <algorithm>
#include <cctype>

namespace discovery {

namespace {

constexpr char kHeadStationType1[] = "ZanDrolix Head Station Type 1";

bool prefixEqualIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    const std::size_t n = std::min(a.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The casts keep bytes above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    }
    return true;
}

} // namespace

const FeatureVersionRow FeatureVersionTable[] = {
    { kFeatureFlashLed, kHeadStationType1, "V1.244" },
    { kFeatureDhcp, kHeadStationType1, "V1.266" },
    { kFeatureNameChange, kHeadStationType1, "V1.266" },
    { 0, nullptr, nullptr },
};

const FeatureVersionRow* FindFeatureRow(int featureId, const DiscoveredDevice& device)
{
    // Only the null station type stops the loop, so that row must stay last.
    for (const FeatureVersionRow* row = FeatureVersionTable; row->StationType; ++row) {
        if (row->FeatureId == featureId && prefixEqualIgnoringCase(device.StationType, row->StationType))
            return row;
    }
    return nullptr;
}

int CheckFeatureVersion(int featureId, const DiscoveredDevice& device)
{
    const FeatureVersionRow* row = FindFeatureRow(featureId, device);
    if (!row)
        return 0;
    // Subtracted as int so that older versions come out negative: V1.240 against V1.244 gives -4.
    // An unreadable revision counts as 0 and is therefore too old.
    return static_cast<int>(ParseVersion(device.SoftwareRevision.c_str())) - static_cast<int>(ParseVersion(row->MinimumVersion));
}

const char* MinimumVersionText(int featureId, const DiscoveredDevice& device)
{
    const FeatureVersionRow* row = FindFeatureRow(featureId, device);
    return row ? row->MinimumVersion : "?";
}

std::uint16_t ParseVersion(const char* text)
{
    // The monitor reads the head station's version text by the same rules.
    return monitor::ParseVersionText(text);
}

} // namespace discovery
