// The reply and indication handler fed frame records directly, with a recording client context:
// the table of answers and indications, and answers too short for their fields.
#include "driver/core/IdleHandler.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/FifoHandler.h"
#include "driver/common/QvmParameterTree.h"
#include "driver/core/CrefKeeper.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/ZD_PB_Client.h"

#include <gtest/gtest.h>

using namespace quandrix;
using Replies = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Stands in for the pipe client: replies are collected in order instead of being sent, and the
// handler gets a freshly built parameter tree and a default configuration.
struct RecordingContext : ClientContext {
    Replies replies;
    std::unique_ptr<StorageNode> tree = BuildQvmParameterTree();
    std::filesystem::path path;
    DriverConfig config;
    int SendReply(std::string_view text, std::string_view) override
    {
        replies.emplace_back(text);
        return 0;
    }
    StorageNode& ParameterTree() override { return *tree; }
    const std::filesystem::path& ConfigPath() const override { return path; }
    const DriverConfig& ReloadConfig() override { return config; }
    const DriverConfig& Config() const override { return config; }
};

// Builds a frame as if it had been received. The code lands in the low byte of flags and the high
// byte stays 0; the payload must fit the frame's own buffer.
xwkip::ReceivedFrame Frame(std::uint16_t command, std::uint8_t code, const Bytes& payload)
{
    xwkip::ReceivedFrame frame;
    frame.command = command;
    frame.flags = code;
    // The frame length counts 8 bytes more than the payload, so a payload of 5 bytes gives the
    // len=13 expected in the diagnostic line below.
    frame.length = static_cast<std::uint16_t>(payload.size() + 8);
    std::copy(payload.begin(), payload.end(), frame.payload.begin());
    frame.payloadLength = static_cast<std::uint32_t>(payload.size());
    return frame;
}

class IdleHandlerTest : public testing::Test {
protected:
    // Returns the replies to this one frame. Crefs, own connection and serial check are not reset,
    // so later calls in a test build on the state left by earlier ones.
    Replies Handle(const xwkip::ReceivedFrame& frame)
    {
        context.replies.clear();
        idle.Handle(frame);
        return context.replies;
    }

    RecordingContext context;
    ZD_PB_Client client;
    CrefKeeper crefs;
    OwnC2Connection own;
    SerialNumberCheck serial;
    FifoHandler diagnostics {100};
    // Declared last because it is built from the members above: they must exist before it and are
    // destroyed after it. The tests change serial and crefs directly and the handler sees the
    // change.
    IdleHandler idle {context, client, crefs, own, serial, diagnostics};
};

} // namespace

TEST_F(IdleHandlerTest, TurnsAnswersIntoReplies)
{
    // The client must hold cref 3 first, since read and write answers on a cref it does not hold
    // give no reply.
    crefs.Add(3);
    // The cref is in byte 1, slot in byte 3, index in byte 4 and length in byte 5; bytes 6 to 8
    // carry the error values, and data starts at byte 9. A refused read thus reports 0x80, 0xB0, 0
    // as 128,176,0.
    const Bytes cref3Read {0, 3, 0, 1, 47, 2, 0, 0, 0, 0x0A, 0x0B};
    // The live list packs two bits per station, lowest bits first, so 128 stations need 32 bytes.
    // 0x04 in byte 0 sets station 1 to status 1, and 0x01 in byte 1 does so for station 4. In the
    // second row 0x50 in byte 31 marks stations 126 and 127, of which 126 is listed.
    const struct {
        const char* name;
        xwkip::ReceivedFrame frame;
        Replies expected;
    } rows[] = {
        {"live list", Frame(264, 0, [] { Bytes b(32); b[0] = 0x04; b[1] = 0x01; return b; }()), {"#GetLiveList ok,1,4"}},
        {"live list: status 2 and 3 are no slaves, station 127 does not exist", Frame(264, 0, [] { Bytes b(32); b[0] = 0x0E; b[31] = 0x50; return b; }()),
         {"#GetLiveList ok,126"}},
        {"live list refused", Frame(264, 1, Bytes(32)), {"#GetLiveList Error"}},
        {"live list too short", Frame(264, 0, Bytes(31, 0x55)), {"#GetLiveList Error"}},
        {"read", Frame(514, 0, cref3Read), {"#C2ReadReq+ 3,1,47,2,0x0A0B"}},
        {"read of nothing", Frame(514, 0, {0, 3, 0, 1, 47, 0, 0, 0, 0}), {"#C2ReadReq+ 3,1,47,0"}},
        {"read refused", Frame(514, 1, {0, 3, 0, 1, 47, 0, 0x80, 0xB0, 0}), {"#C2ReadReq- 3,128,176,0"}},
        {"read announcing more data than it holds", Frame(514, 0, {0, 3, 0, 1, 47, 200, 0, 0, 0, 1}),
         {"#C2ReadReq- 3,0,0,0"}},
        {"write", Frame(515, 0, {0, 3, 0, 1, 47, 3, 0, 0, 0}), {"#C2WriteReq+ 3,1,47,3"}},
        {"write refused", Frame(515, 2, {0, 3, 0, 1, 47, 3, 0x80, 0xB6, 0}), {"#C2WriteReq- 3,128,182,0"}},
        {"initiate", Frame(512, 0, {0, 3, 0, 0, 0, 0, 0, 0, 1, 64}), {"#C2Initiate+ 3,1"}},
        {"initiate too short", Frame(512, 0, {0, 3, 0, 0, 0}), {}},
        {"cref refused", Frame(516, 1, {0x39, 0x30, 0, 0, 0}), {"#C2InitiateCref error,12345"}},
        {"cref indication too short", Frame(516, 0, {1, 0, 0, 0}), {}},
        {"connection limit", Frame(0, 3, {}), {"#Connect failed", "#InterfaceStatusChanged \"Error\",\"Connection limit reached\""}},
        {"unknown command answered", Frame(0, 1, {}), {}},
        {"disconnect notice with an error", Frame(4, 5, {}), {"#Disconnect failed"}},
        {"master offline", Frame(263, 0, {}), {"#Disconnect Ok"}},
        {"master offline with an error", Frame(263, 1, {}), {"#Disconnect error"}},
        {"a frame nobody asked for", Frame(770, 0, {1, 2}), {}},
    };
    // The rows run through one handler in this order, and the two checks after the loop read what
    // they left behind.
    for (const auto& row : rows)
        EXPECT_EQ(Handle(row.frame), row.expected) << row.name;
    // 64 is the last byte of the accepted initiate; the shortened one after it leaves the value
    // alone.
    EXPECT_EQ(crefs.GetMaxLength(3, 0), 64);
    std::string line;
    ASSERT_GE(diagnostics.GetLine(line), 0);
    // This is the initiate that was too short: command 512 is 0x0200. It gave the client no reply
    // but left a line here, ahead of the short cref indication that follows it in the table.
    EXPECT_EQ(line, "Received unhandled command/response: len=13 cmd=0200, flags=0000 error=00");
}

TEST_F(IdleHandlerTest, KeepsTheCrefsOfTheClient)
{
    // The first four bytes are the user reference, low byte first, and the fifth is the cref being
    // granted. The reply returns the reference so the client can match it to its request.
    EXPECT_EQ(Handle(Frame(516, 0, {7, 0, 0, 0, 3})), Replies {"#C2InitiateCref ok,7,3"});
    EXPECT_TRUE(crefs.Owns(3));
    EXPECT_EQ(Handle(Frame(513, 0, {0, 3, 4, 5})), Replies {"#C2Abort 3,4,5"});
    EXPECT_FALSE(crefs.Owns(3));
    // Late answers on a cref given back (a scan started over, an abort crossing a read) reply nothing.
    EXPECT_EQ(Handle(Frame(514, 0, {0, 3, 0, 1, 47, 0, 0, 0, 0})), Replies {});
    EXPECT_EQ(Handle(Frame(515, 0, {0, 3, 0, 1, 47, 3, 0, 0, 0})), Replies {});
    // An abort for a cref the client does not hold is not the client's business.
    EXPECT_EQ(Handle(Frame(513, 0, {0, 3, 4, 5})), Replies {});
    EXPECT_EQ(Handle(Frame(516, 0, {8, 0, 0, 0, 4})), Replies {"#C2InitiateCref ok,8,4"});
    // A refused initiate also gives the cref back; here the error values sit in bytes 5 to 7, one
    // place earlier than in a read answer.
    EXPECT_EQ(Handle(Frame(512, 1, {0, 4, 0, 0, 0, 0x80, 0x81, 0, 0, 0})), Replies {"#C2Initiate- 4,128,129,0"});
    EXPECT_FALSE(crefs.Owns(4));

    // A full table refuses the 129th cref instead of handing out one the client could never use.
    for (int cref = 0; cref < qvm::MaxCrefs; ++cref)
        ASSERT_GE(crefs.Add(100 + cref), 0);
    EXPECT_EQ(Handle(Frame(516, 0, {9, 0, 0, 0, 5})), Replies {"#C2InitiateCref error,9"});
    EXPECT_FALSE(crefs.Owns(5));
    // The frame is a well-formed acceptance, but cref 5 was never entered in the table, so it is
    // ignored.
    EXPECT_EQ(Handle(Frame(512, 0, {0, 5, 0, 0, 0, 0, 0, 0, 1, 64})), Replies {});
    crefs.Reset();

    // The driver's own connection (user reference above 65535) gives no reply at all.
    EXPECT_EQ(Handle(Frame(516, 0, {0, 0, 1, 0, 9})), Replies {});
    // The bytes 0, 0, 1, 0 make 65536, the lowest reference above the client range. The cref goes
    // to own and not into the client's table.
    EXPECT_EQ(own.cref, 9);
    EXPECT_EQ(Handle(Frame(512, 0, {0, 9, 0, 0, 0, 0, 0, 0, 1, 100})), Replies {});
    EXPECT_EQ(own.initiateState, 1);
    EXPECT_EQ(own.maxLength, 100);
    Bytes seen;
    // The second hook receives the data of reads on the driver's own connection, without the 9
    // bytes in front of it. The first hook can stay empty because no frame here calls for it.
    idle.SetScanHooks({nullptr, [&](unsigned, unsigned, std::span<const std::uint8_t> data) { seen.assign(data.begin(), data.end()); }});
    EXPECT_EQ(Handle(Frame(514, 0, {0, 9, 0, 0, 1, 2, 0, 0, 0, 0x12, 0x34})), Replies {});
    EXPECT_EQ(own.readState, 1);
    EXPECT_EQ(seen, (Bytes {0x12, 0x34}));
    EXPECT_EQ(Handle(Frame(513, 0, {0, 9, 0, 0})), Replies {});
    // The abort is recorded as a flag for the driver's own use, where a client cref would have
    // produced a #C2Abort reply.
    EXPECT_TRUE(own.aborted);
}

TEST_F(IdleHandlerTest, AnswersTheSerialNumberCheckOnce)
{
    serial = {true, "property_SerialNoPad", "001234"};
    // The answer 1234 matches 001234, so leading zeros do not matter, and the reply quotes the
    // number that was asked for, not the one received.
    EXPECT_EQ(Handle(Frame(2, 0, {'1', '2', '3', '4', 0})), Replies {"#SetSerialNr ok,\"001234\""});
    EXPECT_EQ(Handle(Frame(2, 0, {'1', '2', '3', '4', 0})), Replies {});
    // A text without its NUL ends with the payload.
    serial = {true, "property_SerialNoPad", "1235"};
    EXPECT_EQ(Handle(Frame(2, 0, {'1', '2', '3', '4'})), Replies {"#SetSerialNr Invalid,\"1235\""});
    serial = {true, "property_SerialNoPad", "1"};
    // A nonzero code ends the check without looking at a text, and it also clears pending.
    EXPECT_EQ(Handle(Frame(2, 1, {})), Replies {"#SetSerialNr Error"});
    EXPECT_FALSE(serial.pending);
}

TEST_F(IdleHandlerTest, ACheckStillWaitingWhenTheConnectionEndsIsAnsweredAndCleared)
{
    struct Row {
        const char* name;
        xwkip::ReceivedFrame frame;
        Replies expected;
    };
    const Row rows[] = {
        {"the head station closes", Frame(4, 0, {}), {"#SetSerialNr Error", "#Disconnect Ok"}},
        {"the master goes offline", Frame(263, 0, {}), {"#SetSerialNr Error", "#Disconnect Ok"}},
    };
    for (const Row& row : rows) {
        // The check has to be armed again for each row because the row before cleared it.
        serial = {true, "property_SerialNoPad", "1234"};
        // The serial number reply comes before the disconnect reply, so the client gets its
        // outstanding answer while the connection still counts as open.
        EXPECT_EQ(Handle(row.frame), row.expected) << row.name;
        EXPECT_FALSE(serial.pending) << row.name;
        // Nothing waits any more, so a late answer is nobody's.
        EXPECT_EQ(Handle(Frame(2, 0, {'1', '2', '3', '4', 0})), Replies {}) << row.name;
    }
}
