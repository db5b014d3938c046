/*
 * Checks which host texts are accepted for the head station's page and when a request for that
 * page reaches the opener. The opener passed in only records URLs, so the tests see exactly what
 * would be opened. The second test works on a shared current link and a pending request, so its
 * steps depend on their order.
 */
#include "driver/core/HeadStationLink.h"
#include "driver/core/WebPageOpener.h"

#include <gtest/gtest.h>

using namespace quandrix;

TEST(WebPageOpener, OpensOnlyHostNamesAndIpv4Addresses)
{
    struct Case {
        const char* host;
        bool valid;
    };
    // Digits and dots alone pass only as four parts up to 255: "1.2.3" and "1234" fail, while
    // "hs1" passes as a name.
    const Case cases[] = {
        {"192.168.0.10", true}, {"headstation-3.plant.local", true}, {"hs1", true}, {"255.255.255.255", true},
        {"", false}, {"256.1.1.1", false}, {"1.2.3", false}, {"1.2.3.4.5", false}, {"1..2.3", false},
        {"-x", false}, {"host-", false}, {"a b", false}, {"host/evil", false}, {"user@host", false},
        {"http://host", false}, {"host:80", false}, {"host;rm -rf", false}, {"$(id)", false}, {"1234", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> opened;
        std::string message;
        const int result = OpenHeadStationPage(c.host, message, [&](const std::string& url, std::string&) {
            opened.push_back(url);
            return 0;
        });
        EXPECT_EQ(IsValidHeadStationHost(c.host), c.valid) << c.host;
        EXPECT_EQ(result, c.valid ? 0 : -1) << c.host;
        EXPECT_EQ(message.empty(), c.valid) << c.host;
        EXPECT_EQ(opened, c.valid ? std::vector<std::string>{std::string("http://") + c.host} : std::vector<std::string>{})
            << c.host;
    }
}

namespace {
struct FakeLink : HeadStationLink {
    int state = 0;
    int GetTcpState() const override { return state; }
    std::string GetHostText() const override { return "10.0.0.5"; }
    int GetPortNr() const override { return 5002; }
    void TcpDisconnect() override {}
};
} // namespace

TEST(WebPageOpener, ARequestOpensThePageOnlyWhileTheHeadStationIsConnected)
{
    auto link = std::make_shared<FakeLink>();
    SetCurrentHeadStation(link);
    std::vector<std::string> opened;
    const auto opener = [&](const std::string& url, std::string&) { opened.push_back(url); return 0; };

    EXPECT_FALSE(ServeWebPageRequest(opener));
    RequestWebPage();
    // True means a request was pending, even though state 0 keeps the opener from being called.
    EXPECT_TRUE(ServeWebPageRequest(opener));
    EXPECT_TRUE(opened.empty());

    link->state = HeadStationLink::TcpConnected;
    RequestWebPage();
    EXPECT_TRUE(ServeWebPageRequest(opener));
    EXPECT_EQ(opened, std::vector<std::string>{"http://10.0.0.5"});

    // Only the client that set the current link clears it.
    FakeLink other;
    ReleaseCurrentHeadStation(&other);
    EXPECT_EQ(CurrentHeadStation(), link);
    // Leaves no current link behind for later tests in the same process.
    ReleaseCurrentHeadStation(link.get());
    EXPECT_EQ(CurrentHeadStation(), nullptr);
}
