// The simulated devices' discovery side, spoken to with raw datagrams over loopback: the replies as
// the devices send them and what they apply.
#include "tools/headstation-sim/DiscoveryResponder.h"

#include "platform/net/Ipv4Text.h"

#include <gtest/gtest.h>

using headstation::DiscoveryResponder;
using headstation::SimulatedDevice;

namespace {

// Runs a DiscoveryResponder with two devices in-process and checks which requests it answers, with
// what text, and what it stores. Each test gets a new responder and a PC socket; Send writes one
// datagram and Reply takes the next queued answer, so a test has to read every reply its requests
// cause, or a later Reply gets a leftover. Requests that stay silent are followed by a search,
// whose replies show that they were handled.
const std::uint32_t kDeviceAddress = 0x7F000002u; // 127.0.0.2

class DiscoveryResponderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int error = 0;
        pc = net::UdpSocket::open(&error);
        ASSERT_EQ(pc.bind(0x7F000001u, 0), 0);
        DiscoveryResponder::Options options;
        options.bindAddress = "127.0.0.2";
        // The system picks the port, which Send asks for afterwards. Replies go to the sender's
        // own address and port, where pc is bound, not out by broadcast.
        options.port = 0;
        options.replyTo = DiscoveryResponder::ReplyTo::Sender;
        responder = std::make_unique<DiscoveryResponder>(options);
        SimulatedDevice first;
        // AA keeps the default password, which the tests know as "admin". Its name holds a
        // semicolon, the protocol's field separator, so the search reply has to quote it.
        first.mac = "AA";
        first.serial = "7";
        first.name = "Hall;1";
        responder->addDevice(first);
        SimulatedDevice second;
        second.mac = "BB";
        second.adminPassword = "pw2";
        responder->addDevice(second);
        std::string problem;
        ASSERT_TRUE(responder->start(&problem)) << problem;
    }

    void Send(const std::string& text)
    {
        ASSERT_EQ(pc.sendTo(text.data(), text.size(), kDeviceAddress, responder->port()), static_cast<long>(text.size()));
    }

    // The next reply, or "" after a second of silence.
    std::string Reply()
    {
        char buffer[1600];
        const auto got = pc.receive(buffer, sizeof buffer, std::chrono::milliseconds(1000));
        return got.status == net::UdpReceiveResult::Status::Ok ? std::string(buffer, got.count) : std::string();
    }

    net::UdpSocket pc;
    std::unique_ptr<DiscoveryResponder> responder;
};

} // namespace

TEST_F(DiscoveryResponderTest, EveryDeviceAnswersASearchWithAllSixteenFields)
{
    Send("VELDQUARN-DISCOVER;;;5");
    EXPECT_EQ(Reply(), "DISCOVER-REPLY;ZanDrolix Head Station Type 1;ZANdrolix;7;V1.300;HW 2;AA;192.168.1.50;"
                       "255.255.255.0;192.168.1.1;;0d 01:00:00;\"Hall;1\";0;80;38888;38890");
    // Devices answer in the order they were added, one datagram each; reading BB's here empties
    // the queue for the next check.
    EXPECT_NE(Reply().find(";BB;"), std::string::npos);
    Send("DISCOVER-TEST");
    Send("VELDQUARN-FLASHLED;;BB;16");
    Send("VELDQUARN-DISCOVER;;;5");
    EXPECT_NE(Reply().find(";AA;"), std::string::npos); // the test and the LED request got no answer
    Reply();
    // The LED request came before the search just answered, so its flash is already counted; index
    // 1 is BB.
    EXPECT_EQ(responder->devices()[1].ledFlashes, 1);
    EXPECT_EQ(responder->requestWords(), (std::vector<std::string> { "VELDQUARN-DISCOVER", "DISCOVER-TEST",
                                             "VELDQUARN-FLASHLED", "VELDQUARN-DISCOVER" }));
}

TEST_F(DiscoveryResponderTest, AnswersEverySearchWhileItsRecordKeepsOnlyTheNewestWordsOrNone)
{
    struct Case {
        const char* name;
        bool enabled;
        std::vector<std::string> kept;
    };
    // Seven words arrive per case: five searches, the test word and a last search. With the limit
    // of 2 the newest two stay and 5 are dropped; with the record off none stay and all 7 count as
    // dropped.
    const Case cases[] = {{"off", false, {}}, {"past its bound", true, {"DISCOVER-TEST", "VELDQUARN-DISCOVER"}}};
    for (const Case& c : cases) {
        // Clearing has to reset the dropped count too, or the second case would find the first
        // one's 7 on top of its own 5.
        responder->requestWordRecord().clear();
        responder->requestWordRecord().setEnabled(c.enabled);
        responder->requestWordRecord().setLimit(2);
        for (int search = 0; search < 5; ++search) {
            Send("VELDQUARN-DISCOVER;;;5");
            EXPECT_NE(Reply().find(";AA;"), std::string::npos) << c.name;
            EXPECT_NE(Reply().find(";BB;"), std::string::npos) << c.name;
        }
        Send("DISCOVER-TEST");
        // A search after the test word: its replies show the test word was handled.
        Send("VELDQUARN-DISCOVER;;;5");
        EXPECT_NE(Reply().find(";AA;"), std::string::npos) << c.name;
        Reply();
        EXPECT_EQ(responder->requestWords(), c.kept) << c.name;
        EXPECT_EQ(responder->requestWordRecord().droppedCount(), 7 - c.kept.size()) << c.name;
    }
}

TEST_F(DiscoveryResponderTest, IpAndNameChangesNeedTheAdminPassword)
{
    Send("VELDQUARN-IPCHANGE;admin:wrong;BB;10.0.0.2;255.0.0.0;10.0.0.1;0");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;Wrong password, settings not changed.");
    Send("VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.2;255.0.0.0;10.0.0.1;0");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;BB;10.0.0.2;255.0.0.0;10.0.0.1;IP settings changed.;0");
    // Empty address fields are accepted with DHCP on (last field 1), and the reply repeats the
    // addresses the device already had.
    Send("VELDQUARN-IPCHANGE;admin:admin;AA;;;;1");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;AA;192.168.1.50;255.255.255.0;192.168.1.1;IP settings changed.;1");
    // The older request without the DHCP field sets fixed settings.
    Send("VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.3;255.0.0.0;10.0.0.1");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;BB;10.0.0.3;255.0.0.0;10.0.0.1;IP settings changed.;0");
    Send("VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.2;255.0.0.0;10.0.0.1");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;BB;10.0.0.2;255.0.0.0;10.0.0.1;IP settings changed.;0");
    // The password is right, so the refusal comes from the octet 300, which is above 255.
    Send("VELDQUARN-IPCHANGE;admin:admin;AA;10.0.0.300;255.0.0.0;10.0.0.1;0");
    EXPECT_EQ(Reply(), "IPCHANGE-REPLY;Invalid IP settings, settings not changed.");
    Send("VELDQUARN-NAMECHANGE;admin:pw2;BB;Press 4");
    EXPECT_EQ(Reply(), "NAMECHANGE-REPLY;BB;Press 4;Device name changed.");
    Send("VELDQUARN-NAMECHANGE;admin:x;AA;Press 5");
    EXPECT_EQ(Reply(), "NAMECHANGE-REPLY;Wrong password, name not changed.");

    const auto devices = responder->devices();
    // Still 1 from AA's accepted request: the later one asked for 0, but its invalid address kept
    // the whole request from being applied.
    EXPECT_EQ(devices[0].dhcp, 1);
    EXPECT_EQ(devices[0].name, "Hall;1");
    EXPECT_EQ(devices[1].ipAddress, "10.0.0.2");
    EXPECT_EQ(devices[1].name, "Press 4");
}

TEST_F(DiscoveryResponderTest, RequestsWithOtherConstantFieldsAreNotAnswered)
{
    // Each of these differs from a request the PC writes in one constant field; none gets an answer
    // or changes a device.
    for (const char* text : { "VELDQUARN-DISCOVER;;;6", "VELDQUARN-DISCOVER;;AA;5", "VELDQUARN-DISCOVER;admin:;;5",
             "VELDQUARN-DISCOVER;;;5;", "VELDQUARN-DISCOVER", "VELDQUARN-FLASHLED;;BB;15", "VELDQUARN-FLASHLED;;;16",
             "VELDQUARN-IPCHANGE;pw2;BB;10.0.0.2;255.0.0.0;10.0.0.1;0",
             "VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.2;255.0.0.0;10.0.0.1;2",
             "VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.2;;;1", "VELDQUARN-IPCHANGE;admin:pw2;BB;10.0.0.2;255.0.0.0",
             "VELDQUARN-NAMECHANGE;pw2;BB;Press 4", "VELDQUARN-NAMECHANGE;admin:pw2;BB;Press;4",
             "veldquarn-discover;;;5" })
        Send(text);
    Send("VELDQUARN-DISCOVER;;;5");
    EXPECT_NE(Reply().find("DISCOVER-REPLY;"), std::string::npos); // the first answer is to the last request
    EXPECT_NE(Reply().find("DISCOVER-REPLY;"), std::string::npos);
    const auto devices = responder->devices();
    EXPECT_EQ(devices[1].ledFlashes, 0);
    EXPECT_EQ(devices[1].ipAddress, "192.168.1.50");
    EXPECT_EQ(devices[1].name, "Station");
}
