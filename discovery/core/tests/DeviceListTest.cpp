/*
 * Checks how reply datagrams become rows, result codes and notification texts. The fixture tests
 * feed texts to HandleReply and read the outcome, the rows and the status text. The ledger decides
 * by kind, MAC and time on the fake clock whether a change reply was asked for, and the reply
 * memory decides whether it is a copy. Both are fresh for each fixture test; the last test uses
 * the memory shared by the whole process.
 */
#include "discovery/core/DeviceList.h"

#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

using namespace discovery;

namespace {

std::string SearchReply(const std::string& serial, const std::string& mac, const std::string& ip,
    const std::string& type = "ZanDrolix Head Station Type 1")
{
    return "DISCOVER-REPLY;" + type + ";ZANdrolix;" + serial + ";V1.300;HW 2;" + mac + ";" + ip
        + ";255.255.255.0;10.0.0.254;;1d;Name " + serial + ";0;80;38888;38890";
}

// The order of the members matters: they are constructed as declared, the ledger needs the clock,
// and the list needs the ledger and the memory. The ledger's window is ten seconds.
class DeviceListTest : public ::testing::Test {
protected:
    testsupport::FakeClock clock;
    ChangeRequestLedger ledger { clock, std::chrono::seconds(10) };
    ReplyMemory memory;
    DeviceList list { ledger, memory };
};

} // namespace

// HandleReply gives 1 for a new row and 0 for an update of a known one.
TEST_F(DeviceListTest, RowIdentityIsTypeVendorSerialAndMacAndRowsSortBySerialNumber)
{
    EXPECT_EQ(list.HandleReply(SearchReply("20", "M20", "10.0.0.20")).code, 1);
    EXPECT_EQ(list.StatusText(), "1 device found.");
    EXPECT_EQ(list.HandleReply(SearchReply("3", "M3", "10.0.0.3")).code, 1);
    EXPECT_EQ(list.HandleReply(SearchReply("100", "M100", "10.0.0.100")).code, 1);
    // The same device again (say through a second adapter), now with another address: updated.
    EXPECT_EQ(list.HandleReply(SearchReply("20", "M20", "10.0.0.21")).code, 0);
    // A changed serial or station type is another device.
    EXPECT_EQ(list.HandleReply(SearchReply("21", "M20", "10.0.0.21")).code, 1);
    EXPECT_EQ(list.HandleReply(SearchReply("20", "M20", "10.0.0.21", "Other type")).code, 1);
    // Neither a search reply with too few fields nor an unknown word adds a row, so the five rows
    // below are exactly the five replies that gave 1.
    EXPECT_EQ(list.HandleReply("DISCOVER-REPLY;a;b;c;d;e").code, -1);
    EXPECT_EQ(list.HandleReply("DISCOVER-TEST").code, kReplyUnknownWord);

    ASSERT_EQ(list.Rows().size(), 5u);
    EXPECT_EQ(list.StatusText(), "5 devices found.");
    // Numerically, not as text: 3 < 20 < 21 < 100.
    std::vector<std::string> serials;
    for (const DiscoveredDevice& row : list.Rows())
        serials.push_back(row.Serial);
    EXPECT_EQ(serials, (std::vector<std::string> { "3", "20", "20", "21", "100" }));
    // Two rows have serial 20, but both carry this address, so the check holds whichever of them
    // comes first.
    EXPECT_EQ(list.Rows()[1].IpAddress, "10.0.0.21");
}

// Rows are matched by MAC alone, so the two rows that share one both change from a single reply,
// while the third stays as it was.
TEST_F(DeviceListTest, IpChangeReplyUpdatesEveryRowWithTheMacOnceAndOnlyWhenAsked)
{
    list.HandleReply(SearchReply("1", "SAME", "10.0.0.1"));
    list.HandleReply(SearchReply("2", "SAME", "10.0.0.2"));
    list.HandleReply(SearchReply("3", "OTHER", "10.0.0.3"));
    const std::string reply = "IPCHANGE-REPLY;SAME;10.0.0.9;255.255.0.0;;Changed;1";

    // Nobody asked: dropped, and not remembered either.
    EXPECT_EQ(list.HandleReply(reply).code, kReplyNotAsked);
    EXPECT_EQ(list.Rows()[0].IpAddress, "10.0.0.1");

    // Had the refused reply been remembered, the same text would now come back as a repeat instead
    // of being handled.
    ledger.Record(ChangeKind::IpSettings, "SAME");
    const ReplyOutcome taken = list.HandleReply(reply);
    EXPECT_EQ(taken.code, kChangeHandled);
    EXPECT_EQ(taken.rowsUpdated, 2);
    EXPECT_TRUE(taken.notify);
    // The notification names the row nearer the end of the list.
    EXPECT_EQ(taken.notification, "Notification: Changed\nZanDrolix Head Station Type 1, Serial: 2.\nFrom 10.0.0.2 to 10.0.0.9.");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.Rows()[i].IpAddress, "10.0.0.9");
        EXPECT_EQ(list.Rows()[i].Netmask, "255.255.0.0");
        EXPECT_EQ(list.Rows()[i].Gateway, "10.0.0.254"); // an empty field keeps the old value
        // Comes from the reply's last field, 1.
        EXPECT_EQ(list.Rows()[i].DhcpState, kDhcpOn);
    }
    EXPECT_EQ(list.Rows()[2].IpAddress, "10.0.0.3");

    // The same reply through another adapter: one notification only; again after a different one.
    EXPECT_EQ(list.HandleReply(reply).code, kChangeRepeat);
    // Only the previous reply of a kind is remembered, so one for another device in between makes
    // the first text count as new again. The request for SAME is not used up by its first answer
    // and, with the clock not advanced, is still within the window.
    ledger.Record(ChangeKind::IpSettings, "OTHER");
    EXPECT_EQ(list.HandleReply("IPCHANGE-REPLY;OTHER;10.0.0.7;;;Changed").code, kChangeHandled);
    EXPECT_EQ(list.HandleReply(reply).code, kChangeHandled);

    // Unknown MAC asked for: the message alone.
    ledger.Record(ChangeKind::IpSettings, "GONE");
    // No row has this MAC, so there is no station type, serial or old address to put around the
    // message.
    const ReplyOutcome unknown = list.HandleReply("IPCHANGE-REPLY;GONE;10.0.0.8;;;Changed");
    EXPECT_EQ(unknown.rowsUpdated, 0);
    EXPECT_EQ(unknown.notification, "Changed");
}

TEST_F(DeviceListTest, ChangeRepliesAreTakenOnlyWithinTheWindowAfterTheRequest)
{
    list.HandleReply(SearchReply("1", "M1", "10.0.0.1"));
    ledger.Record(ChangeKind::Name, "M1");
    // A name request does not open the door for an IP change reply.
    EXPECT_EQ(list.HandleReply("IPCHANGE-REPLY;M1;10.0.0.9;;;x").code, kReplyNotAsked);
    // Exactly ten seconds after the request still counts as inside the window; one millisecond
    // more, below, is outside.
    clock.advance(std::chrono::seconds(10));
    const ReplyOutcome renamed = list.HandleReply("NAMECHANGE-REPLY;M1;Hall 7;Renamed");
    EXPECT_EQ(renamed.code, kChangeHandled);
    EXPECT_EQ(renamed.notification, "Notification: Renamed\nZanDrolix Head Station Type 1, Serial: 1\nNew device name: Hall 7.");
    EXPECT_EQ(list.Rows()[0].DeviceName, "Hall 7");
    clock.advance(std::chrono::milliseconds(1));
    // The name differs from the one before, so this refusal comes from the elapsed time and not
    // from the repeat check.
    EXPECT_EQ(list.HandleReply("NAMECHANGE-REPLY;M1;Hall 8;Renamed").code, kReplyNotAsked);
    EXPECT_EQ(list.Rows()[0].DeviceName, "Hall 7");
}

// An error notice has a single field and no MAC, so it can be matched only to the kind of an open
// request, not to a device.
TEST_F(DeviceListTest, ErrorNoticesNeedARequestOfTheirKindAndCarryTheLastField)
{
    EXPECT_EQ(list.HandleReply("NAMECHANGE-REPLY;Wrong password").code, kReplyNotAsked);
    ledger.Record(ChangeKind::Name, "M1");
    const ReplyOutcome notice = list.HandleReply("NAMECHANGE-REPLY;Wrong password");
    EXPECT_EQ(notice.code, kChangeErrorNotice);
    EXPECT_EQ(notice.notification, "Wrong password");
    // A reply word with nothing after it gets its own code, even while a request of its kind is
    // open.
    EXPECT_EQ(list.HandleReply("NAMECHANGE-REPLY").code, kReplyNoField);
}

// The steps run in order against one list, and each result depends on the requests and replies
// before it, so they cannot be reordered or run alone.
TEST_F(DeviceListTest, CopiesOfOneAnswerAreDroppedAndEachRequestGetsItsAnswerShown)
{
    list.HandleReply(SearchReply("1", "M1", "10.0.0.1"));
    const std::string wrongName = "NAMECHANGE-REPLY;Wrong password";
    const std::string wrongIp = "IPCHANGE-REPLY;Wrong password";
    const std::string changed = "IPCHANGE-REPLY;M1;10.0.0.9;;;Changed";
    struct Step {
        bool request; // a new request of the reply's kind goes to M1 first
        ChangeKind kind;
        std::string reply;
        int code;
    };
    // The kind is that of the request. It matches the reply's kind in all steps but the one that
    // sends a name request before the IP notice.
    const Step steps[] = {
        { true, ChangeKind::Name, wrongName, kChangeErrorNotice },
        { false, ChangeKind::Name, wrongName, kChangeRepeat }, // the copy through a second adapter
        { true, ChangeKind::Name, wrongName, kChangeErrorNotice }, // the same wrong password again
        { false, ChangeKind::Name, wrongName, kChangeRepeat },
        { true, ChangeKind::IpSettings, wrongIp, kChangeErrorNotice },
        { false, ChangeKind::IpSettings, wrongIp, kChangeRepeat },
        // A request of the other kind does not renew this kind's answer.
        { true, ChangeKind::Name, wrongIp, kChangeRepeat },
        { true, ChangeKind::IpSettings, changed, kChangeHandled },
        { false, ChangeKind::IpSettings, changed, kChangeRepeat },
        { true, ChangeKind::IpSettings, changed, kChangeHandled },
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        // A new request makes the next identical answer count as new; without one, the same text
        // is taken for a copy.
        if (step.request)
            ledger.Record(step.kind, "M1");
        const ReplyOutcome outcome = list.HandleReply(step.reply);
        EXPECT_EQ(outcome.code, step.code);
        // Every code in the table except the repeat must be shown to the user.
        EXPECT_EQ(outcome.notify, step.code != kChangeRepeat);
    }
}

// This memory outlives the test, so the text must be one that no other test uses. The name change
// call in between does not displace the remembered IP change, which is why the last call finds a
// repeat.
TEST(ReplyMemory, TheProcessRemembersThePreviousReplyOfEachKind)
{
    ReplyMemory& memory = ReplyMemory::Process();
    EXPECT_EQ(&memory, &ReplyMemory::Process());
    EXPECT_FALSE(memory.IsRepeat(ReplyKind::IpChange, { "unique-1" }));
    EXPECT_FALSE(memory.IsRepeat(ReplyKind::NameChange, { "unique-1" }));
    EXPECT_TRUE(memory.IsRepeat(ReplyKind::IpChange, { "unique-1" }));
}
