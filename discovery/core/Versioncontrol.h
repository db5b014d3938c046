#pragma once
// The minimum device software versions below which three commands are refused before anything is
// sent, and the comparison of version texts ("V<major>.<minor>", major in the top 4 bits of the
// version value, minor in the low 12).
#include "discovery/core/DiscoveredDevice.h"

#include <cstdint>

namespace discovery {

// Feature ids of the gated commands.
inline constexpr int kFeatureFlashLed = 1;
inline constexpr int kFeatureDhcp = 2;
inline constexpr int kFeatureNameChange = 3;

struct FeatureVersionRow {
    int FeatureId;
    const char* StationType; // null ends the table
    const char* MinimumVersion;
};

// The table, ended by a row whose station type is null.
extern const FeatureVersionRow FeatureVersionTable[];

// The first row with the feature id whose station type matches the device's: the first n characters
// of both, n the shorter length, equal without regard to letter case (so an empty station type
// matches every row). Null when none.
const FeatureVersionRow* FindFeatureRow(int featureId, const DiscoveredDevice& device);
// 0 when the feature has no row for the station type; else the device's version value minus the
// row's minimum (below 0: too old).
int CheckFeatureVersion(int featureId, const DiscoveredDevice& device);
// The row's minimum version text, or "?" without a row.
const char* MinimumVersionText(int featureId, const DiscoveredDevice& device);
// The version value of a text; 0 when it cannot be read or has 32 characters or more.
std::uint16_t ParseVersion(const char* text);

} // namespace discovery
