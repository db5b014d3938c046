/*
 * Checks the exact texts of the requests to devices and the input for which no request is built.
 * Semicolons separate the fields and a field's meaning lies in its position, so whole strings are
 * compared: one separator too many or too few fails the test.
 */
#include "discovery/core/DiscoveryRequests.h"

#include "discovery/core/DiscoveryProtocol.h"

#include <gtest/gtest.h>

using namespace discovery;

TEST(DiscoveryRequests, ExactTexts)
{
    EXPECT_EQ(BuildSearchRequest(), "VELDQUARN-DISCOVER;;;5");
    EXPECT_EQ(BuildFlashLedRequest("00:1A:2B:3C:4D:5E").text, "VELDQUARN-FLASHLED;;00:1A:2B:3C:4D:5E;16");
    EXPECT_EQ(BuildIpChangeRequest("pw", "MAC1", "192.168.1.10", "255.255.255.0", "192.168.1.1").text,
        "VELDQUARN-IPCHANGE;admin:pw;MAC1;192.168.1.10;255.255.255.0;192.168.1.1;0");
    // With false the last field is left out together with its separator, not sent empty.
    EXPECT_EQ(BuildIpChangeRequest("pw", "MAC1", "192.168.1.10", "255.255.255.0", "192.168.1.1", false).text,
        "VELDQUARN-IPCHANGE;admin:pw;MAC1;192.168.1.10;255.255.255.0;192.168.1.1");
    // The three empty fields stand for address, mask and gateway; their separators must stay so
    // that the final 1 keeps its position.
    EXPECT_EQ(BuildDhcpRequest("pw", "MAC1").text, "VELDQUARN-IPCHANGE;admin:pw;MAC1;;;;1");
    EXPECT_EQ(BuildNameChangeRequest("", "MAC1", "Hall 3 / line 2").text,
        "VELDQUARN-NAMECHANGE;admin:;MAC1;Hall 3 / line 2");
}

TEST(DiscoveryRequests, AddressesGoOutNormalised)
{
    EXPECT_EQ(BuildIpChangeRequest("pw", "M", " 192.168.001.010 ", "255.255.000.0", "0.0.0.0").text,
        "VELDQUARN-IPCHANGE;admin:pw;M;192.168.1.10;255.255.0.0;0.0.0.0;0");
}

TEST(DiscoveryRequests, RefusesInputThatWouldChangeTheFieldsTheDeviceSees)
{
    // A separator inside a value would shift the fields: the MAC "M;;;;1" would itself supply the
    // empty addresses and the final 1.
    const struct {
        const char* what;
        RequestText request;
    } cases[] = {
        { "';' in the password", BuildIpChangeRequest("a;1", "M", "10.0.0.1", "255.0.0.0", "10.0.0.2") },
        { "'\"' in the password", BuildDhcpRequest("a\"b", "M") },
        { "newline in the password", BuildNameChangeRequest("a\nb", "M", "n") },
        { "';' in the name", BuildNameChangeRequest("pw", "M", "Hall;1") },
        { "quote in the name", BuildNameChangeRequest("pw", "M", "\"Hall\"") },
        { "tab in the name", BuildNameChangeRequest("pw", "M", "a\tb") },
        { "DEL in the name", BuildNameChangeRequest("pw", "M", "a\x7f") },
        { "empty MAC", BuildFlashLedRequest("") },
        { "';' in the MAC", BuildDhcpRequest("pw", "M;;;;1") },
        { "short address", BuildIpChangeRequest("pw", "M", "10.1", "255.0.0.0", "10.0.0.2") },
        { "octet over 255", BuildIpChangeRequest("pw", "M", "10.0.0.1", "255.256.0.0", "10.0.0.2") },
        { "hexadecimal", BuildIpChangeRequest("pw", "M", "10.0.0.1", "255.0.0.0", "0x0A.0.0.2") },
        { "all ones", BuildIpChangeRequest("pw", "M", "255.255.255.255", "255.0.0.0", "10.0.0.2") },
        { "empty gateway", BuildIpChangeRequest("pw", "M", "10.0.0.1", "255.0.0.0", "") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.code, kSendInvalidInput) << c.what;
        // A refused request leaves no text that could be sent by mistake.
        EXPECT_TRUE(c.request.text.empty()) << c.what;
        EXPECT_FALSE(c.request.problem.empty()) << c.what;
    }
    // Non-ASCII bytes are ordinary text to the device.
    EXPECT_EQ(BuildNameChangeRequest("p\xc3\xa4ss", "M", "Halle S\xc3\xbc" "d").code, kSendOk);
}
