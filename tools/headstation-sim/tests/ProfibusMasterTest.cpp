// The simulated PROFIBUS master checked from the wire: requests written out byte by byte, answers
// compared with the payload layouts of the protocol (answers go out unpacked).
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/tests/SimProgram.h"

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using simtest::kWait;

// Plays the client of a simulated PROFIBUS master over one TCP connection. Send() frames a command
// and its payload, and Answer() takes the next frame off the stream, so a test has to fetch the
// answers in the order they arrive, including frames the master sends unasked. Telegram tests call
// GoOnline() first, because the master refuses telegrams before that. The tests also reach into
// the master directly to add slaves, abort a connection, hold answers back or look at the recorded
// telegrams.
class ProfibusMasterWire : public testing::Test {
protected:
    void SetUp() override
    {
        station.setPacking(headstation::Packing::Never);
        ASSERT_TRUE(station.start());
        headstation::SimSlave slave;
        slave.maxLength = 64;
        slave.initiateValue = 7;
        // The key {2, 9} is what bytes 3 and 4 of a read request ask for; other keys have no
        // record at this slave.
        slave.records[{2, 9}] = {{0x11, 0x22, 0x33}, false};
        master.addSlave(4, slave);
        // The port is asked for only after the station has started and the slave at 4 is in place.
        socket = simtest::ConnectToStation(station.port());
    }

    void Send(std::uint16_t command, const Bytes& payload)
    {
        // The length counts the whole frame: 6 header bytes, the payload and 2 checksum bytes, low
        // byte first.
        Bytes frame {static_cast<std::uint8_t>((payload.size() + 8) & 0xFF), static_cast<std::uint8_t>((payload.size() + 8) >> 8),
                     static_cast<std::uint8_t>(command & 0xFF), static_cast<std::uint8_t>(command >> 8), 0, 0};
        frame.insert(frame.end(), payload.begin(), payload.end());
        unsigned sum = 0;
        // The checksum leaves out the length field and adds to each byte its distance from the
        // command. Send(256, {0}) gives the bytes 0, 1, 0, 0, 0 from index 2 on, so the sum is 1 +
        // (0 + 1 + 2 + 3 + 4) = 11, sent as 0x0B 0x00.
        for (std::size_t i = 2; i < frame.size(); ++i)
            sum += frame[i] + static_cast<unsigned>(i - 2);
        frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
        frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
        ASSERT_EQ(socket.writeAll(frame.data(), frame.size(), kWait).status, net::IoResult::Status::Ok);
    }

    // The next answer: command, result code and payload.
    std::tuple<std::uint16_t, std::uint8_t, Bytes> Answer()
    {
        Bytes header(6);
        EXPECT_EQ(socket.readAll(header.data(), 6, kWait).count, 6u);
        const std::size_t length = header[0] | (header[1] << 8);
        Bytes rest(length - 6);
        EXPECT_EQ(socket.readAll(rest.data(), rest.size(), kWait).count, rest.size());
        // The last two bytes are the checksum, which is cut off without being compared. An answer
        // with no payload has length 8 and gives an empty vector here.
        return {static_cast<std::uint16_t>(header[2] | (header[3] << 8)), header[4], Bytes(rest.begin(), rest.end() - 2)};
    }

    // A telegram: SSAP, DSAP, address, data length, 244 data bytes, two service bytes.
    static Bytes Telegram(std::uint8_t dsap, std::uint8_t address, const Bytes& data)
    {
        // 4 header bytes, 244 for data and 2 service bytes make 250. The record keeps its size
        // however short the data is; more than 244 bytes would run into the service bytes.
        Bytes record(250, 0);
        record[0] = 62;
        record[1] = dsap;
        record[2] = address;
        record[3] = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), record.begin() + 4);
        record[248] = record[249] = 1;
        return record;
    }

    // Network 0, bus parameters, online: the master can send telegrams.
    void GoOnline()
    {
        // Each answer is fetched at once, so that the first Answer() in a test belongs to the
        // test's own request. These three requests also count in waitForRequests().
        Send(256, {0});
        Answer();
        Send(257, {0, 6, 0x2C, 0x01, 11, 0x96, 0, 1, 0, 0, 10, 1, 0x20, 0x4E, 0, 0, 126, 1, 0});
        Answer();
        Send(262, {10});
        Answer();
    }

    // The station is declared before the master that is built on it, and members are destroyed in
    // reverse, so the socket and the master go first.
    headstation::XwkipServer station;
    headstation::ProfibusMaster master {station};
    net::TcpSocket socket;
};

} // namespace

TEST_F(ProfibusMasterWire, OpensReadsAndAbortsAClassTwoConnection)
{
    Send(256, {0});
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {256}, std::uint8_t {0}, Bytes {}));
    Send(257, {0, 6, 0x2C, 0x01, 11, 0x96, 0, 1, 0, 0, 10, 1, 0x20, 0x4E, 0, 0, 126, 1, 0});
    EXPECT_EQ(std::get<1>(Answer()), 0);
    Send(262, {60});
    EXPECT_EQ(std::get<1>(Answer()), 0);
    EXPECT_EQ(master.connectTimeout(), 60);

    Bytes initiate(522, 0);
    initiate[1] = 0x39; // user reference 0x00003039
    initiate[2] = 0x30;
    initiate[5] = 4;    // station address
    initiate[6] = 0xF4; // send time-out 500
    initiate[7] = 0x01;
    initiate[11] = 0x01; // 256
    initiate[23] = 2;
    initiate[273] = 2;
    Send(512, initiate);
    // The cref indication: u32 user reference, cref; then the answer: u32 cref at 1, errors 5..7,
    // the value at 8, the maximum length at 9.
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {516}, std::uint8_t {0}, Bytes {0x39, 0x30, 0, 0, 1}));
    // The cref 1 assigned in the indication comes back here, followed by the slave's initiateValue
    // 7 and maxLength 64 from SetUp.
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {512}, std::uint8_t {0}, Bytes {0, 1, 0, 0, 0, 0, 0, 0, 7, 64}));

    Bytes read(261, 0);
    read[1] = 1;
    read[3] = 2;
    read[4] = 9;
    read[5] = 240;
    Send(514, read);
    // 240 bytes were allowed but the record has 3, so the length byte says 3 and three zero error
    // bytes stand before the data.
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {514}, std::uint8_t {0}, Bytes {0, 1, 0, 2, 9, 3, 0, 0, 0, 0x11, 0x22, 0x33}));
    read[4] = 10;
    Send(514, read);
    // The slave has no record {2, 10}: the result code is 1, the length 0, and the error bytes are
    // filled in.
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {514}, std::uint8_t {1}, Bytes {0, 1, 0, 2, 10, 0, 0x80, 0xB0, 0}));

    ASSERT_TRUE(master.abortConnection(1, 0x30, 0x01));
    // No request led to this frame; the abort itself sends it, with the cref and the two values
    // passed in.
    EXPECT_EQ(Answer(), std::make_tuple(std::uint16_t {513}, std::uint8_t {0}, Bytes {0, 1, 0x30, 0x01}));
    read[4] = 9;
    Send(514, read);
    EXPECT_EQ(std::get<1>(Answer()), 1) << "the cref is gone";

    // The live list: two bits per station, station 4 in the low bits of byte 1.
    Send(264, {});
    const auto [command, code, list] = Answer();
    EXPECT_EQ(command, 264);
    // 32 bytes at four stations each cover 128 addresses; station 4 is at byte 4 / 4 = 1, bit 2 *
    // (4 % 4) = 0.
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list[1], 0x01);
}

TEST_F(ProfibusMasterWire, AnswersDiagnosisAndSetSlaveAddTelegrams)
{
    headstation::SimSlave held;
    held.identNumber = 0x0ABC;
    held.master = 2;
    master.addSlave(6, held);
    headstation::SimSlave free;
    free.identNumber = 0x0815;
    free.extendedDiagnosis = {0x07};
    master.addSlave(9, free);
    using Fdl = std::tuple<std::uint16_t, std::uint8_t, Bytes>;
    Send(259, Telegram(60, 9, {}));
    EXPECT_EQ(Answer(), Fdl(259, 1, {})) << "not before the master is on the bus";

    GoOnline();
    // u32 status, data length, data: the station-status bytes, the master (255: none), the ident.
    Send(259, Telegram(60, 9, {}));
    // The ident is sent high byte first, unlike the frame's own numbers. The extended diagnosis
    // byte makes the length 7 instead of 6, and the second status byte is 5 here but 4 for the
    // slave that has a master.
    EXPECT_EQ(Answer(), Fdl(259, 0, {0, 0, 0, 0, 7, 0x00, 0x05, 0x00, 255, 0x08, 0x15, 0x07}));
    Send(259, Telegram(60, 6, {}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {0, 0, 0, 0, 6, 0x00, 0x04, 0x00, 2, 0x0A, 0xBC}));
    Send(259, Telegram(60, 40, {}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {100, 0, 0, 0, 0})) << "nothing at 40";

    // Set_Slave_Add: a wrong ident and a held slave are refused; a locked change is the last one.
    Send(259, Telegram(55, 9, {20, 0x08, 0x16, 0}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {2, 0, 0, 0, 0}));
    Send(259, Telegram(55, 6, {21, 0x0A, 0xBC, 0}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {2, 0, 0, 0, 0}));
    // The fourth byte, 255, locks the address: the slave moves from 9 to 20, and the next change
    // is refused although its ident is right.
    Send(259, Telegram(55, 9, {20, 0x08, 0x15, 255}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {0, 0, 0, 0, 0}));
    EXPECT_EQ(master.slaveAddresses(), (Bytes {4, 6, 20}));
    Send(259, Telegram(55, 20, {22, 0x08, 0x15, 0}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {2, 0, 0, 0, 0}));
    // Eight telegrams were sent, but the one refused before GoOnline() is not recorded. Refused
    // address changes and the telegram to the empty address 40 do count.
    EXPECT_EQ(master.fdlTelegrams().size(), 7u);
}

TEST_F(ProfibusMasterWire, AnswersEveryTelegramWhileItsRecordKeepsOnlyTheNewestOrNone)
{
    struct Case {
        const char* name;
        bool enabled;
        std::size_t kept;
    };
    using Fdl = std::tuple<std::uint16_t, std::uint8_t, Bytes>;
    constexpr std::uint8_t kTelegrams = 20;
    GoOnline();
    for (const Case& c : {Case {"off", false, 0}, Case {"past its bound", true, 3}}) {
        // Clearing resets the counts too; otherwise the 20 telegrams dropped in the first case
        // would be added to those of the second.
        master.fdlTelegramRecord().clear();
        master.fdlTelegramRecord().setEnabled(c.enabled);
        master.fdlTelegramRecord().setLimit(3);
        // The one data byte tells the telegrams apart; the slave at 4 answers each with its diagnosis.
        for (std::uint8_t n = 0; n < kTelegrams; ++n) {
            Send(259, Telegram(60, 4, {n}));
            ASSERT_EQ(Answer(), Fdl(259, 0, {0, 0, 0, 0, 6, 0x00, 0x05, 0x00, 255, 0x00, 0x00})) << c.name;
        }
        EXPECT_EQ(master.fdlTelegramRecord().droppedCount(), kTelegrams - c.kept) << c.name;
        const auto kept = master.fdlTelegrams();
        ASSERT_EQ(kept.size(), c.kept) << c.name;
        if (!kept.empty()) {
            // Telegram data starts at index 4. With 20 sent and 3 kept, 0 to 16 are dropped and
            // the oldest one left carries 17.
            EXPECT_EQ(kept.front().at(4), kTelegrams - c.kept) << c.name;
        }
    }
}

TEST_F(ProfibusMasterWire, AHeldAnswerComesOnReleaseWithTheLaterAnswersBehindIt)
{
    using Fdl = std::tuple<std::uint16_t, std::uint8_t, Bytes>;
    GoOnline();
    master.holdNext(259);
    Send(259, Telegram(60, 4, {}));
    Send(259, Telegram(60, 40, {}));
    Send(264, {});
    // GoOnline() made three requests and this test three more. Waiting for all six shows that the
    // silence checked next comes from the hold and not from requests still on their way.
    ASSERT_TRUE(station.waitForRequests(6, kWait));
    Bytes nothing(1);
    EXPECT_EQ(socket.readAll(nothing.data(), 1, 100ms).count, 0u) << "all three answers wait";
    EXPECT_EQ(master.fdlTelegrams().size(), 2u) << "the telegrams are carried out all the same";

    EXPECT_EQ(master.releaseHeld(), 3u);
    EXPECT_EQ(Answer(), Fdl(259, 0, {0, 0, 0, 0, 6, 0x00, 0x05, 0x00, 255, 0x00, 0x00}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {100, 0, 0, 0, 0}));
    EXPECT_EQ(std::get<0>(Answer()), 264);
    // Nothing is held any more: the next answer comes at once.
    EXPECT_EQ(master.releaseHeld(), 0u);
    Send(259, Telegram(60, 40, {}));
    EXPECT_EQ(Answer(), Fdl(259, 0, {100, 0, 0, 0, 0}));
}
