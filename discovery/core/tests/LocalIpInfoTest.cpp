/*
 * Checks the address arithmetic on local adapters: range text, scan range, the test for local
 * addresses and the treatment of bad indexes. The adapters are built by hand, so the results do
 * not depend on the machine's own interfaces.
 */
#include "discovery/core/LocalIpInfo.h"

#include "platform/net/Ipv4Text.h"

#include <gtest/gtest.h>

using namespace discovery;

namespace {

// Both texts must be valid addresses, as the parse results are used without a check.
LocalAdapter Adapter(const char* address, const char* mask)
{
    LocalAdapter adapter;
    adapter.Address = *net::parseDottedQuad(address);
    adapter.Mask = *net::parseDottedQuad(mask);
    adapter.AdapterName = "eth0";
    return adapter;
}

} // namespace

TEST(LocalIpInfo, RangesOfAnAdapter)
{
    const struct {
        const char* address;
        const char* mask;
        const char* text;
        const char* first;
        int count;
    } cases[] = {
        { "192.168.1.20", "255.255.255.0", "192.168.1.0 - 192.168.1.255", "192.168.1.1", 255 },
        { "172.16.5.9", "255.255.0.0", "172.16.0.0 - 172.16.255.255", "172.16.0.1", 65535 },
        { "10.0.0.5", "255.255.255.252", "10.0.0.4 - 10.0.0.7", "10.0.0.5", 3 },
        { "10.0.0.5", "255.255.255.254", "10.0.0.4 - 10.0.0.5", "10.0.0.5", 1 },
        { "10.0.0.5", "255.255.255.255", "10.0.0.5 - 10.0.0.5", "10.0.0.6", -1 },
        { "10.0.0.5", "0.0.0.0", "0.0.0.0 - 255.255.255.255", "0.0.0.1", -1 },
        // Only the trailing zero bits count.
        { "10.1.2.3", "255.0.255.0", "10.0.2.0 - 10.255.2.255", "10.0.2.1", 255 },
    };
    for (const auto& c : cases) {
        const LocalIpInfo info({ Adapter(c.address, c.mask) });
        std::string text;
        std::uint32_t first = 0;
        int count = 0;
        ASSERT_EQ(info.RangeText(0, &text), 0);
        ASSERT_EQ(info.ScanRange(0, &first, &count), 0);
        EXPECT_EQ(text, c.text) << c.address << "/" << c.mask;
        EXPECT_EQ(FormatAddress(first), c.first) << c.address << "/" << c.mask;
        EXPECT_EQ(count, c.count) << c.address << "/" << c.mask;
    }
    // The largest block that still fits an int: 31 trailing zero bits give 2^31 - 1.
    EXPECT_EQ(LocalIpInfo::RangeSize(0x80000000u), 0x7FFFFFFF);
}

TEST(LocalIpInfo, LocalRangeAndBadIndexes)
{
    LocalIpInfo info({ Adapter("192.168.1.20", "255.255.255.0"), Adapter("10.0.0.1", "255.0.0.0") });
    // An address is local when some adapter has the same mask and the same network; unreadable
    // text is never local.
    EXPECT_TRUE(info.IsInLocalRange("192.168.1.200", "255.255.255.0"));
    EXPECT_TRUE(info.IsInLocalRange("10.200.1.1", "255.0.0.0"));
    EXPECT_FALSE(info.IsInLocalRange("192.168.1.200", "255.255.0.0")); // same network, other mask
    EXPECT_FALSE(info.IsInLocalRange("192.168.2.1", "255.255.255.0"));
    EXPECT_FALSE(info.IsInLocalRange("", "255.255.255.0"));
    EXPECT_FALSE(info.IsInLocalRange("192.168.1.200", "garbage"));

    std::string text;
    std::uint32_t first = 0;
    int count = 0;
    // With two adapters only the indexes 0 and 1 exist; others give -1.
    EXPECT_EQ(info.RangeText(2, &text), -1);
    EXPECT_EQ(info.ScanRange(-1, &first, &count), -1);
    EXPECT_EQ(info.NetmaskText(1, &text), 0);
    EXPECT_EQ(text, "255.0.0.0");
    // An index without an adapter is ignored, so only the second call has an effect.
    info.MarkActive(5);
    info.MarkActive(1);
    EXPECT_FALSE(info.Adapter(0)->Active);
    EXPECT_TRUE(info.Adapter(1)->Active);
}
