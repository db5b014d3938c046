/*
 * The client is run here against a simulated head station over a real loopback socket, so each
 * test covers sending, the receive thread and the rings together. The fixture starts the station
 * with an echo handler for command 514; a test connects, makes the station answer, misbehave or
 * hang up, and then reads the outcome through ReadFrame, the state and the error text. ReadFrame
 * gives 1 for a frame, 0 when none waits, -1 for a bad checksum and -2 for a payload that cannot
 * be unpacked. State 3 is connected and 0 is closed. Since both ends run on their own threads,
 * tests wait for an event before they judge it.
 */
#include "driver/xwkip/XwkIpClient.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using headstation::Fault;
using headstation::XwkipAnswer;
using headstation::XwkipRequest;
using headstation::XwkipServer;

constexpr auto kWait = 5000ms; // only ever reached when something is broken

// Answers every request of the command with the request's own payload and result code 0.
XwkipServer::Handler echo()
{
    return [](const XwkipRequest& request, headstation::Session&) {
        return std::vector<XwkipAnswer> {{request.frame.command, 0, request.frame.payload}};
    };
}

// Holds one station, one client that is not yet connected, and a record that each read overwrites.
// Tests that need other ring sizes or hooks create their own client and leave the fixture's
// unconnected, so the station's connection count stays predictable.
class XwkIpClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a station.
        ASSERT_TRUE(station.start());
        station.setHandler(514, echo());
    }

    void connect(xwkip::XwkIpClient& c)
    {
        ASSERT_EQ(c.Connect("127.0.0.1", station.port(), 5000, 1000, 8192, 8192), 0);
        // Connect can return before the station has registered its side. Without this wait, a
        // station call that follows at once could find no connection to send on or close.
        ASSERT_TRUE(station.waitForConnections(1, kWait));
    }

    // The next answer, skipping nothing: the result of ReadFrame once a frame waits.
    int nextFrame(xwkip::XwkIpClient& c)
    {
        // A timeout is recorded but does not stop the test; the read result then shows what was
        // there.
        EXPECT_TRUE(c.WaitForFrame(kWait));
        return c.ReadFrame(*record);
    }

    void waitUntilClosed(xwkip::XwkIpClient& c)
    {
        // The result is ignored: the wait only gives the receive thread time to notice the end,
        // and the state check decides.
        c.WaitForFrame(kWait);
        EXPECT_EQ(c.GetState(), 0);
    }

    // Declared before the client, so the client is destroyed first and hangs up while the station
    // still exists.
    XwkipServer station;
    // The first size is for the ring of answers. The second leaves the ring for secondary frames a
    // single byte, too small for any frame, as a frame takes at least 8 bytes.
    xwkip::XwkIpClient client {10000, 1};
    std::unique_ptr<xwkip::ReceivedFrame> record = std::make_unique<xwkip::ReceivedFrame>();
};

// Gives 510 bytes of pairs and 1000 zeros. Zero is never an escape and the other values tie at
// two, so 27 becomes the escape although the data contains it.
Bytes pairsOfEveryValueAndZeros()
{
    Bytes bytes;
    for (unsigned v = 1; v <= 255; ++v)
        bytes.insert(bytes.end(), 2, static_cast<std::uint8_t>(v));
    bytes.insert(bytes.end(), 1000, 0);
    return bytes;
}

struct WireCase {
    const char* name;
    Bytes payload;
    Bytes onWire; // the payload as the station must receive it
};

TEST_F(XwkIpClientTest, PayloadsGoOutPackedAsTheStationExpects)
{
    // Builds the expected bytes by hand rather than with the packer, so an error in the packer
    // cannot hide in the expectation.
    Bytes escapeRun {27};
    const Bytes everyPair = pairsOfEveryValueAndZeros(); // escape 27; "27 27" is a run of the escape
    // Walks the 510 bytes of pairs two at a time and stops before the zeros.
    for (std::size_t i = 0; i < everyPair.size() - 1000;) {
        if (everyPair[i] == 27) {
            // Even a run of two must be a triple when it is the escape; the other pairs stay
            // literal because they are shorter than four.
            escapeRun.insert(escapeRun.end(), {27, 2, 27});
        } else {
            escapeRun.insert(escapeRun.end(), {everyPair[i], everyPair[i]});
        }
        i += 2;
    }
    // 1000 zeros are 255 + 255 + 255 + 235. The whole block is 1 + 508 + 3 + 12 = 524 bytes for
    // 1510 of payload.
    escapeRun.insert(escapeRun.end(), {27, 255, 0, 27, 255, 0, 27, 255, 0, 27, 235, 0});
    const WireCase cases[] = {
        {"100 equal bytes", Bytes(100, 0x41), {27, 27, 100, 0x41}},
        {"a run of 300", Bytes(300, 0x41), {27, 27, 255, 0x41, 27, 45, 0x41}},
        {"a run of the escape byte", everyPair, escapeRun},
        {"three different bytes", {1, 2, 3}, {1, 2, 3}},
    };
    connect(client);
    for (const auto& c : cases) {
        // Without this, index 0 below would still be the request of the previous case.
        station.clearReceived();
        // SendFrame returns the payload bytes as they go on the wire, not the size passed in: 4
        // for the 100 equal bytes.
        ASSERT_EQ(client.SendFrame(514, 0, c.payload), static_cast<int>(c.onWire.size())) << c.name;
        ASSERT_TRUE(station.waitForRequests(1, kWait)) << c.name;
        const XwkipRequest request = station.received().at(0);
        EXPECT_EQ(request.problem, "") << c.name;
        // Six header bytes before the payload and two checksum bytes after it make the 8. The
        // length field, low byte first, counts the whole frame, itself included.
        EXPECT_EQ(request.raw.size(), c.onWire.size() + 8) << c.name;
        EXPECT_EQ(request.raw[0] | (request.raw[1] << 8), static_cast<int>(c.onWire.size() + 8)) << c.name;
        // Packing {1, 2, 3} would need 4 bytes, so it goes out as it is and the packed flag 0x0200
        // must stay clear.
        const bool packed = c.onWire != c.payload;
        EXPECT_EQ(request.frame.flags, packed ? 0x0200 : 0x0000) << c.name;
        EXPECT_EQ(Bytes(request.raw.begin() + 6, request.raw.end() - 2), c.onWire) << c.name;
        EXPECT_EQ(request.frame.payload, c.payload) << c.name;

        // The station echoes it (packing its answer its own way); the record holds the original.
        ASSERT_EQ(nextFrame(client), 1) << c.name;
        EXPECT_EQ(record->command, 514);
        EXPECT_EQ(Bytes(record->data().begin(), record->data().end()), c.payload) << c.name;
    }
}

TEST_F(XwkIpClientTest, OversizedPayloadsAreRefusedBeforeSending)
{
    connect(client);
    // Keeps the echo at its full size, so that the upper limit is tested on the way in as well.
    station.setPacking(headstation::Packing::Never);
    Bytes largest(5120);
    // Neighbouring bytes differ by 7 modulo 256, so there are no runs and the payload goes out
    // unpacked at exactly 5120 bytes.
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(client.SendFrame(514, 0, largest), 5120);
    largest.push_back(1);
    EXPECT_EQ(client.SendFrame(514, 0, largest), -2);
    // The largest frame also comes back whole: 5128 bytes on the wire are accepted.
    ASSERT_EQ(nextFrame(client), 1);
    EXPECT_EQ(record->length, 5128);
    EXPECT_EQ(record->payloadLength, 5120u);
    ASSERT_TRUE(station.waitForRequests(1, kWait));
    EXPECT_EQ(station.received().size(), 1u) << "the refused frame never went out";
}

TEST_F(XwkIpClientTest, AFrameWithABadChecksumIsDroppedAndTheNextOneRead)
{
    connect(client);
    // One queued fault spoils one answer: the echo of the first request is damaged and that of the
    // second is sound.
    station.queueFault(Fault::BadChecksum);
    client.SendFrame(514, 0, Bytes {1});
    client.SendFrame(514, 0, Bytes {2});
    // The bad frame uses up one read and reports -1, so a reader learns of the loss instead of
    // silently getting the next answer.
    EXPECT_EQ(nextFrame(client), -1);
    ASSERT_EQ(nextFrame(client), 1);
    EXPECT_EQ(record->data()[0], 2);
    EXPECT_EQ(client.GetState(), 3) << "a bad frame does not cost the connection";
}

TEST_F(XwkIpClientTest, APayloadThatCannotBeUnpackedIsDroppedAndTheNextOneRead)
{
    connect(client);
    station.setPacking(headstation::Packing::Never);
    // The frame itself is sound and passes the checksum, so the failure comes from unpacking and
    // reads as -2, not -1.
    station.sendFrame(514, 0x0200, Bytes {27, 1, 27}); // ends inside a triple
    station.sendFrame(514, 0, Bytes {9});
    EXPECT_EQ(nextFrame(client), -2);
    ASSERT_EQ(nextFrame(client), 1);
    EXPECT_EQ(record->data()[0], 9);
}

struct CloseCase {
    const char* name;
    Fault fault;
    const char* text;
};

// Once a length field is out of range, the start of the next frame is unknown, so the client gives
// up the connection. This differs from a bad checksum or bad packing, where the frame's end is
// still known and reading goes on. The texts are compared exactly, spelling included.
TEST_F(XwkIpClientTest, AStreamThatCannotBeCutClosesWithItsReason)
{
    const CloseCase cases[] = {
        {"length 5129", Fault::LengthTooLarge, "Incomming packet length too large"},
        {"length 7", Fault::LengthTooSmall, "Incoming packet length too small"},
        {"closed in the middle of a frame", Fault::CloseMidFrame, "Connection closed by remote host"},
    };
    for (const auto& c : cases) {
        connect(client);
        station.queueFault(c.fault);
        // Ten equal bytes go out as {27, 27, 10, 1}, hence 4.
        ASSERT_EQ(client.SendFrame(514, 0, Bytes(10, 1)), 4) << c.name;
        waitUntilClosed(client);
        EXPECT_EQ(client.GetErrorText(), c.text) << c.name;
        EXPECT_TRUE(client.GetErrorFlag()) << c.name;
        EXPECT_EQ(client.ReadFrame(*record), 0) << c.name << ": nothing of the broken frame is delivered";
        // The station must have dropped the old connection first; otherwise the wait for one
        // connection inside connect could be met by the old one.
        ASSERT_TRUE(station.waitForConnections(0, kWait));

        // Nothing of the broken stream is carried into the next connection.
        connect(client);
        EXPECT_EQ(client.GetErrorText(), "");
        client.SendFrame(514, 0, Bytes {7});
        ASSERT_EQ(nextFrame(client), 1) << c.name;
        EXPECT_EQ(record->data()[0], 7);
        // The next case connects the same client again, and Connect on a live connection would
        // return 1 instead of 0.
        client.Close("done", false, 0);
        ASSERT_TRUE(station.waitForConnections(0, kWait));
    }
}

TEST_F(XwkIpClientTest, ARemoteCloseGivesItsTextAndState)
{
    connect(client);
    station.closeConnections();
    waitUntilClosed(client);
    EXPECT_EQ(client.GetErrorText(), "Connection closed by remote host");
    EXPECT_TRUE(client.GetErrorFlag());
    // With the connection gone, both Send and Close report -1.
    EXPECT_EQ(client.Send(Bytes {1}), -1);
    EXPECT_EQ(client.Close("again", false, 0), -1);
}

// The caller of Close supplies the reason, the error flag and a code. Code 0 leaves the text as
// given; another code is appended, as in "Connection closed (code: 10054)".
TEST_F(XwkIpClientTest, TheOwnersCloseKeepsItsReasonAndIsNoError)
{
    connect(client);
    EXPECT_EQ(client.Close("Appication function disconnected", false, 0), 0);
    EXPECT_EQ(client.GetState(), 0);
    EXPECT_EQ(client.GetErrorText(), "Appication function disconnected");
    EXPECT_FALSE(client.GetErrorFlag());
    EXPECT_TRUE(station.waitForConnections(0, kWait)) << "the station sees the connection end";

    connect(client);
    client.Close("Connection closed", true, 10054);
    EXPECT_EQ(client.GetErrorText(), "Connection closed (code: 10054)");
    EXPECT_TRUE(client.GetErrorFlag());
}

TEST_F(XwkIpClientTest, ConnectReportsEachFailureAndLeavesALiveConnectionAlone)
{
    connect(client);
    // A second Connect returns 1 and opens nothing: the state stays 3 and the station still counts
    // one connection.
    EXPECT_EQ(client.Connect("127.0.0.1", station.port(), 5000, 1000, 8192, 8192), 1);
    EXPECT_EQ(client.GetState(), 3);
    EXPECT_EQ(station.connectionCount(), 1u);

    xwkip::XwkIpClient other(10000, 1);
    EXPECT_EQ(other.Connect("", 1, 5000, 1000, 8192, 8192), -2);
    EXPECT_EQ(other.GetErrorText(), "Unable to locate remote host");
    EXPECT_TRUE(other.GetErrorFlag());

    // Starting and stopping a station yields a port number on which nothing listens any more, so
    // the connection is refused.
    XwkipServer gone;
    ASSERT_TRUE(gone.start());
    const std::uint16_t port = gone.port();
    gone.stop();
    EXPECT_EQ(other.Connect("127.0.0.1", port, 5000, 1000, 8192, 8192), -4);
    EXPECT_EQ(other.GetErrorText(), "Unable to connect");
    EXPECT_EQ(other.GetState(), 0);
}

TEST_F(XwkIpClientTest, AnswersWaitForRoomInAFullRingAndAreNotLost)
{
    // Each frame is 40 + 8 = 48 bytes; two take 96 and leave 4, so the third has to wait until a
    // read makes room.
    xwkip::XwkIpClient small(100, 1); // room for two 48-byte frames
    connect(small);
    station.setPacking(headstation::Packing::Never);
    for (std::uint8_t i = 1; i <= 4; ++i)
        station.sendFrame(514, 0, Bytes(40, i));
    for (std::uint8_t i = 1; i <= 4; ++i) {
        ASSERT_EQ(nextFrame(small), 1);
        EXPECT_EQ(record->data()[0], i);
    }
    // An answer larger than the whole ring could never be stored; the client hangs up instead of
    // stalling its stream for good.
    station.sendFrame(514, 0, Bytes(100, 1));
    // This frame needs 108 bytes, more than the 100 the ring holds even when empty, so waiting for
    // a reader would never help.
    waitUntilClosed(small);
    EXPECT_EQ(small.GetErrorText(), "Incomming packet length too large");
}

TEST_F(XwkIpClientTest, SecondaryFramesStayOutOfTheAnswersAndAreDroppedWhenTheirRingIsFull)
{
    connect(client);
    station.sendFrame(770, 0x0100, Bytes {1, 2, 3});
    station.sendFrame(770, 0x0100, Bytes {4, 5, 6});
    // Sent last on purpose: frames arrive in order, so once this answer can be read, both
    // secondary frames have already been handled and counted.
    station.sendFrame(514, 0, Bytes {9});
    ASSERT_EQ(nextFrame(client), 1);
    EXPECT_EQ(record->command, 514);
    EXPECT_EQ(client.GetDroppedSecondaryFrames(), 2u);
}

// The consumer is offered an answer first. Returning true means it has read the frame and no
// signal follows; returning false leaves the frame in the ring and passes the signal to the
// notifier. The hooks run on the receive thread, so the counters they share with the test are
// guarded by the mutex.
TEST_F(XwkIpClientTest, AFrameConsumerTakesAnswersOnTheReceiveThreadAndLeavesTheRestToTheNotifier)
{
    std::mutex mutex;
    std::condition_variable changed;
    int notified = 0;
    int offered = 0;
    bool take = true;
    std::vector<std::uint8_t> taken;
    // Declared after what its hooks use, so it goes first.
    xwkip::XwkIpClient own {10000, 1};
    // Both hooks are set before connecting, so that no frame can arrive without them.
    own.SetActivityNotifier([&] {
        std::lock_guard lock(mutex);
        ++notified;
        changed.notify_all();
    });
    own.SetFrameConsumer([&] {
        {
            std::lock_guard lock(mutex);
            ++offered;
            if (!take) {
                changed.notify_all();
                return false;
            }
        }
        // The consumer reads on the receive thread, outside the client's lock.
        auto frame = std::make_unique<xwkip::ReceivedFrame>();
        // Reads into a record of its own, because the fixture's record is used by the test thread.
        // The mutex is not held during the read.
        const int read = own.ReadFrame(*frame);
        std::lock_guard lock(mutex);
        // A failed read is stored as 0, which shows up in the final comparison with {1}.
        taken.push_back(read == 1 ? frame->data()[0] : 0);
        changed.notify_all();
        return true;
    });
    // The condition variable evaluates the condition with the mutex held, so the conditions passed
    // in may read the shared values directly.
    const auto waitUntil = [&](auto done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWait, done);
    };
    connect(own);

    // Taken: no signal. A secondary frame is never offered.
    station.sendFrame(770, 0x0100, Bytes {7});
    station.sendFrame(514, 0, Bytes {1});
    // Wait until the first answer is taken before changing take, or the consumer might see false
    // already for this frame.
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 1; }));
    // Declined: the notifier signals it, and the frame waits for the reader.
    {
        std::lock_guard lock(mutex);
        take = false;
    }
    station.sendFrame(514, 0, Bytes {2});
    ASSERT_TRUE(waitUntil([&] { return notified == 1; }));
    ASSERT_EQ(nextFrame(own), 1);
    EXPECT_EQ(record->data()[0], 2);
    // Removed: every answer goes to the notifier again.
    own.SetFrameConsumer({});
    station.sendFrame(514, 0, Bytes {3});
    ASSERT_TRUE(waitUntil([&] { return notified == 2; }));
    // Declared after the client, so the lock is released before the client's destructor runs and a
    // hook still at work cannot block on it.
    std::lock_guard lock(mutex);
    EXPECT_EQ(taken, Bytes {1});
    // The consumer was offered answers 1 and 2, but neither the secondary frame nor answer 3,
    // which came after its removal.
    EXPECT_EQ(offered, 2);
}

TEST_F(XwkIpClientTest, TheStationAnswersUnknownCommandsWithCommandZero)
{
    connect(client);
    // Only 514 has a handler, so the station answers 256 with command 0 and a result code other
    // than 0.
    client.SendFrame(256, 0, Bytes {1});
    ASSERT_EQ(nextFrame(client), 1);
    EXPECT_EQ(record->command, 0);
    EXPECT_NE(record->resultCode(), 0);
}

TEST_F(XwkIpClientTest, DestroyingAConnectedClientEndsTheConnection)
{
    {
        xwkip::XwkIpClient shortLived(10000, 1);
        connect(shortLived);
    }
    EXPECT_TRUE(station.waitForConnections(0, kWait));
}

} // namespace
