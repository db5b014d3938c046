// The version gates of the flash-LED, DHCP and name-change commands.
#include "discovery/core/Versioncontrol.h"

#include <gtest/gtest.h>

#include <string>

using namespace discovery;

namespace {

// Sets just the two fields the gates are tested on; the rest keep their defaults.
DiscoveredDevice Device(const std::string& stationType, const std::string& version)
{
    DiscoveredDevice device;
    device.StationType = stationType;
    device.SoftwareRevision = version;
    return device;
}

} // namespace

TEST(Versioncontrol, ParseVersion)
{
    // The major number counts 4096 and the minor is added: 1 * 4096 + 266 = 4362. A third part is
    // ignored.
    EXPECT_EQ(ParseVersion("V1.266"), 4362);
    EXPECT_EQ(ParseVersion("v1.266"), 4362);
    EXPECT_EQ(ParseVersion("V1.266.7"), 4362);
    EXPECT_EQ(ParseVersion("V1.244"), 4340);
    EXPECT_EQ(ParseVersion("V 2. 5"), 0x2005); // blanks before the numbers are skipped
    // Zero marks an unreadable version: no leading V, no minor number, an empty text, or the 43
    // characters of the last case.
    EXPECT_EQ(ParseVersion("1.266"), 0);
    EXPECT_EQ(ParseVersion("V1"), 0);
    EXPECT_EQ(ParseVersion(""), 0);
    EXPECT_EQ(ParseVersion(std::string(40, '1').insert(0, "V1.").c_str()), 0);
}

TEST(Versioncontrol, GatesByStationTypeAndVersion)
{
    struct Case {
        std::string stationType;
        std::string version;
        bool flashLed, dhcp, name;
    };
    // V1.250 is 4346, which passes the flash-LED minimum of 4340 (V1.244) but not the 4362
    // (V1.266) needed for the name change. Station types compare without regard to case. The last
    // case would be new enough by its number, but its 34 trailing blanks make the text 40
    // characters long and it is refused.
    const Case cases[] = {
        { "ZanDrolix Head Station Type 1", "V1.250", true, false, false },
        { "ZANDROLIX HEAD STATION TYPE 1", "V1.266", true, true, true },
        { "ZanDrolix Head Station Type 1", "V1.243", false, false, false },
        { "ZanDrolix Head Station Type 2", "V1.000", true, true, true },  // no row: never refused
        { "ZanDrolix Head Station", "V1.000", false, false, false },      // cut short: matched
        { "", "V1.000", false, false, false },                            // empty: matches every row
        { "ZanDrolix Head Station Type 1", "", false, false, false },     // unreadable version
        { "ZanDrolix Head Station Type 1", "V1.300" + std::string(34, ' '), false, false, false },
    };
    for (const Case& c : cases) {
        const DiscoveredDevice device = Device(c.stationType, c.version);
        // A result of zero or more means the command is allowed, a negative one that it is
        // refused.
        EXPECT_EQ(CheckFeatureVersion(kFeatureFlashLed, device) >= 0, c.flashLed) << c.stationType << " " << c.version;
        EXPECT_EQ(CheckFeatureVersion(kFeatureDhcp, device) >= 0, c.dhcp) << c.stationType << " " << c.version;
        EXPECT_EQ(CheckFeatureVersion(kFeatureNameChange, device) >= 0, c.name) << c.stationType << " " << c.version;
    }
    const DiscoveredDevice device = Device("ZanDrolix Head Station Type 1", "V1.250");
    EXPECT_STREQ(MinimumVersionText(kFeatureNameChange, device), "V1.266");
    EXPECT_STREQ(MinimumVersionText(kFeatureFlashLed, device), "V1.244");
    // Feature 9 has no row, so the text falls back to a question mark instead of a null pointer,
    // while the row lookup itself does return null.
    EXPECT_STREQ(MinimumVersionText(9, device), "?");
    EXPECT_EQ(FindFeatureRow(9, device), nullptr);
}
