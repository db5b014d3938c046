/*
 * Pins down how reply datagrams are cut into fields, recognised by their first word and decoded
 * into device records or change results. Each stage is called directly with literal input, so no
 * network is involved. The discover tests start from the shortest field list the decoder accepts
 * and append or overwrite fields by position, which makes field order part of what they check.
 */
#include "discovery/core/ReplyParser.h"

#include <gtest/gtest.h>

using namespace discovery;

namespace {

struct SplitCase {
    std::string datagram;
    std::vector<std::string> fields;
};

// Position matters: index 0 is the station type, 2 the serial and 5 the MAC. Optional fields are
// appended from index 6 on.
std::vector<std::string> SixFields()
{
    return { "ZanDrolix Head Station Type 1", "ZANdrolix", "123", "V1.300", "HW 2", "00:1A:2B:3C:4D:5E" };
}

} // namespace

TEST(SplitReply, CutsAtSeparatorsAndUnderstandsQuotedFields)
{
    // A trailing separator yields a last empty field, while an empty datagram yields no field at
    // all. Inside quotes a separator is plain text and a doubled quote stands for one; an unclosed
    // quote runs to the end, and text after a closing quote joins the field. A zero byte ends the
    // datagram: of the six bytes in the A;B case only the first three count. Those strings need an
    // explicit length, or the constructor would stop at the zero byte.
    const std::vector<SplitCase> cases = {
        { "", {} },
        { "A", { "A" } },
        { "A;;B", { "A", "", "B" } },
        { "A;", { "A", "" } },
        { " A ; B", { " A ", " B" } },
        { "A;\"x;y\";B", { "A", "x;y", "B" } },
        { "A;\"say \"\"hi\"\"\"", { "A", "say \"hi\"" } },
        { "A;\"open;end", { "A", "open;end" } },
        { "A;\"q\"tail;B", { "A", "qtail", "B" } },
        { std::string("A;B\0;C", 6), { "A", "B" } },
        { std::string("\0A", 2), {} },
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitReply(c.datagram), c.fields) << c.datagram;
}

TEST(ClassifyReply, KnowsOnlyTheThreeReplyWordsInUpperCase)
{
    // The word must match exactly: lower case or one trailing blank makes it unknown. A datagram
    // starting with a zero byte counts as empty, whatever follows.
    const struct {
        std::string datagram;
        int code;
        ReplyKind kind;
    } cases[] = {
        { "", kReplyEmpty, ReplyKind::None },
        { std::string("\0DISCOVER-REPLY", 15), kReplyEmpty, ReplyKind::None },
        { "DISCOVER-REPLY;a", 0, ReplyKind::Discover },
        { "IPCHANGE-REPLY;a", 0, ReplyKind::IpChange },
        { "NAMECHANGE-REPLY;a", 0, ReplyKind::NameChange },
        { "discover-reply;a", kReplyUnknownWord, ReplyKind::None },
        { "DISCOVER-TEST", kReplyUnknownWord, ReplyKind::None },
        { "VELDQUARN-DISCOVER;;;5", kReplyUnknownWord, ReplyKind::None },
        { "DISCOVER-REPLY " ";a", kReplyUnknownWord, ReplyKind::None },
    };
    for (const auto& c : cases) {
        const ClassifiedReply reply = ClassifyReply(c.datagram);
        EXPECT_EQ(reply.code, c.code) << c.datagram;
        EXPECT_EQ(reply.kind, c.kind) << c.datagram;
    }
    // The reply word itself is not among the fields, so the decoders see the first value at index
    // 0.
    EXPECT_EQ(ClassifyReply("NAMECHANGE-REPLY;m;n;t").fields, (std::vector<std::string> { "m", "n", "t" }));
}

TEST(DecodeDiscoverReply, SixFieldsGiveEmptyTextsUnknownDhcpAndDefaultPorts)
{
    DiscoveredDevice device;
    // Five fields are one too few and are refused with -1; the sixth makes the reply acceptable.
    EXPECT_EQ(DecodeDiscoverReply({ "a", "b", "c", "d", "e" }, &device), -1);
    ASSERT_EQ(DecodeDiscoverReply(SixFields(), &device), 0);
    EXPECT_EQ(device.StationType, "ZanDrolix Head Station Type 1");
    EXPECT_EQ(device.Mac, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(device.IpAddress, "");
    EXPECT_EQ(device.DeviceName, "");
    EXPECT_EQ(device.DhcpState, kDhcpUnknown);
    EXPECT_EQ(device.HttpPort, 80);
    EXPECT_EQ(device.Port38888, 38888);
    EXPECT_EQ(device.XwkipPort, 38890);
}

TEST(DecodeDiscoverReply, DhcpAndPortFields)
{
    // Ports from 0 to 65535 are taken as they stand, and a plus sign is allowed. 65536, -80, 80a
    // and an empty text fall back to 80. For DHCP, text that is not a number, a negative one, one
    // too large for an int and even the largest int give the unknown state, while 2 is kept as
    // state 3.
    const struct {
        std::string dhcp, port;
        int state;
        std::uint16_t httpPort;
    } cases[] = {
        { "0", "8080", kDhcpOff, 8080 },
        { "1", "0", kDhcpOn, 0 },
        { "2", "65535", 3, 65535 },
        { "x", "65536", kDhcpUnknown, 80 },
        { "-1", "-80", kDhcpUnknown, 80 },
        { "", "80a", kDhcpUnknown, 80 },
        { "2147483647", "", kDhcpUnknown, 80 },
        { "99999999999", "+81", kDhcpUnknown, 81 },
    };
    for (const auto& c : cases) {
        auto fields = SixFields();
        // These land at indexes 6 to 13, with DHCP at 12 and the HTTP port at 13.
        fields.insert(fields.end(), { "10.0.0.5", "255.0.0.0", "10.0.0.1", "r", "1d", "name", c.dhcp, c.port });
        DiscoveredDevice device;
        ASSERT_EQ(DecodeDiscoverReply(fields, &device), 0);
        EXPECT_EQ(device.DhcpState, c.state) << c.dhcp;
        EXPECT_EQ(device.HttpPort, c.httpPort) << c.port;
    }
}

TEST(DecodeDiscoverReply, LongTextsAreCutToTheirCapacity)
{
    auto fields = SixFields();
    fields[2] = std::string(20, '7');
    fields[0] = std::string(300, 'T');
    fields[5] = std::string(40, 'M');
    // The long uptime lands at index 10 and the name at 11; the four empty texts only hold the
    // places before them.
    fields.insert(fields.end(), { "", "", "", "", std::string(100, 'U'), std::string(300, 'N') });
    DiscoveredDevice device;
    ASSERT_EQ(DecodeDiscoverReply(fields, &device), 0);
    // Each limit is one below a power of two: 15, 31, 63 and 255 characters. Overlong text is
    // shortened and the reply still decodes with 0.
    EXPECT_EQ(device.Serial, std::string(15, '7'));
    EXPECT_EQ(device.StationType.size(), 255u);
    EXPECT_EQ(device.Mac.size(), 31u);
    EXPECT_EQ(device.Uptime.size(), 63u);
    EXPECT_EQ(device.DeviceName.size(), 255u);
}

TEST(DecodeChangeReplies, FullRepliesErrorNoticesAndEmptyOnes)
{
    // The number of fields decides the form: five or more make a full IP reply, and none at all is
    // dropped. With fewer than five the last field is the message, so the four-field reply gives
    // Rejected although an address stands before it.
    const IpChangeReply notice = DecodeIpChangeReply({ "Wrong password" });
    EXPECT_EQ(notice.form, ChangeReplyForm::ErrorNotice);
    EXPECT_EQ(notice.Message, "Wrong password");
    EXPECT_EQ(DecodeIpChangeReply({ "m", "1.2.3.4", "x", "Rejected" }).Message, "Rejected");
    EXPECT_EQ(DecodeIpChangeReply({}).form, ChangeReplyForm::Dropped);

    const IpChangeReply full = DecodeIpChangeReply({ "m", "1.2.3.4", "255.0.0.0", "1.0.0.1", std::string(1100, 'x') });
    EXPECT_EQ(full.form, ChangeReplyForm::Full);
    EXPECT_EQ(full.IpAddress, "1.2.3.4");
    // The message is cut from 1100 to 1023 characters.
    EXPECT_EQ(full.Message.size(), 1023u);
    // A missing, negative or non-numeric sixth field all read as -1, so a caller cannot tell them
    // apart.
    EXPECT_EQ(full.Dhcp, -1);
    EXPECT_EQ(DecodeIpChangeReply({ "m", "", "", "", "t", "1" }).Dhcp, 1);
    EXPECT_EQ(DecodeIpChangeReply({ "m", "", "", "", "t", "-3" }).Dhcp, -1);
    EXPECT_EQ(DecodeIpChangeReply({ "m", "", "", "", "t", "on" }).Dhcp, -1);

    // A name reply is full from three fields on; with two, the last one is again the notice text.
    const NameChangeReply name = DecodeNameChangeReply({ "m", "Hall", "Done" });
    EXPECT_EQ(name.form, ChangeReplyForm::Full);
    EXPECT_EQ(name.DeviceName, "Hall");
    const NameChangeReply nameNotice = DecodeNameChangeReply({ "m", "Not allowed" });
    EXPECT_EQ(nameNotice.form, ChangeReplyForm::ErrorNotice);
    EXPECT_EQ(nameNotice.Message, "Not allowed");
}
