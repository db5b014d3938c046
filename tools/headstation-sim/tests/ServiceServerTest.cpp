// The service side of the simulated head station checked from the wire: requests and expected
// answers are written out byte by byte here.
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/headstation-sim/tests/SimProgram.h"
#include "tools/testsupport/TempDir.h"

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using headstation::ServiceServer;
using headstation::SimFlashKind;
using headstation::SimModuleConfig;

using simtest::kWait;

// Exchanges raw service frames with a simulated head station over one connection. A frame is a
// command, a counter, a length of two bytes with the low one first, the data and the end byte
// 0x55; an answer repeats the request's counter. Most tests set up modules, passwords or faults on
// the station object, then call exchange() and compare the bytes. Tests that need to see silence
// or a closed connection use the socket directly, and the last one talks to the separate program.
class ServiceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(station.start());
        socket = simtest::ConnectToStation(station.port());
    }

    Bytes exchange(const Bytes& request, std::size_t answerBytes)
    {
        EXPECT_EQ(socket.writeAll(request.data(), request.size(), kWait).status, net::IoResult::Status::Ok);
        Bytes answer(answerBytes);
        // Cut to what really came, so that a short answer shows up as a mismatch. Bytes beyond
        // answerBytes stay in the socket and would be taken for the start of the next answer.
        answer.resize(socket.readAll(answer.data(), answer.size(), kWait).count);
        return answer;
    }

    ServiceServer station;
    net::TcpSocket socket;
};

TEST_F(ServiceServerTest, AnswersVersionAndLoginWithTheRequestsCounter)
{
    EXPECT_EQ(exchange({0x01, 0x09, 0x00, 0x00, 0x55}, 7), (Bytes {0x01, 0x09, 0x02, 0x00, 0x32, 0x0D, 0x55}));
    station.setAdminPassword("ab");
    // "admin:" "YWI=" NUL
    const Bytes login {0x1D, 0x0A, 11, 0, 'a', 'd', 'm', 'i', 'n', ':', 'Y', 'W', 'I', '=', 0, 0x55};
    // The data byte is 2 while the login matches the password that is set, and 1 for the same
    // bytes once the password has changed.
    EXPECT_EQ(exchange(login, 6), (Bytes {0x1D, 0x0A, 0x01, 0x00, 0x02, 0x55}));
    station.setAdminPassword("other");
    EXPECT_EQ(exchange(login, 6), (Bytes {0x1D, 0x0A, 0x01, 0x00, 0x01, 0x55}));
    ASSERT_EQ(station.received().size(), 3u);
    EXPECT_EQ(station.received()[1].counter, 0x0A);
}

TEST_F(ServiceServerTest, ModuleInformationOfAPresentAndAnEmptySlot)
{
    SimModuleConfig module;
    module.vendorId = 0x0102;
    module.moduleId = 0x0A0B;
    module.revision = 0x0304;
    module.serial = 0x11223344;
    module.vendorName = "V";
    module.productName = "P";
    station.setModule(3, module);
    // 162 bytes are 4 of header, 157 of data and the end byte.
    const Bytes info = exchange({0x20, 0x00, 0x01, 0x00, 0x03, 0x55}, 162);
    ASSERT_EQ(info.size(), 162u);
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 4), (Bytes {0x20, 0x00, 157, 0}));
    const Bytes head(info.begin() + 4, info.begin() + 20);
    // Numbers go out low byte first; vendor and module id take four bytes each, the revision two
    // and the serial number four.
    EXPECT_EQ(head, (Bytes {0, 16, 0x02, 0x01, 0, 0, 0x0B, 0x0A, 0, 0, 0x04, 0x03, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(info[4 + 29], 'V');
    // The names start at data offsets 29 and 93, so the vendor name has 64 bytes, and another 64
    // from 93 reach the end of the data at 157.
    EXPECT_EQ(info[4 + 93], 'P');
    EXPECT_EQ(info.back(), 0x55);
    // An empty slot is answered at full length and without a refusal, so only the information type
    // tells it apart.
    const Bytes empty = exchange({0x20, 0x01, 0x01, 0x00, 0x04, 0x55}, 162);
    EXPECT_EQ(empty[5], 0); // information type 0: no module
}

TEST_F(ServiceServerTest, AcyclicReadsWritesAndRefusals)
{
    SimModuleConfig module;
    // The object number that the requests below give in their second data byte.
    module.secProcEntry = 5;
    module.secProcData = {1, 0, 1, 4, 5, 6};
    station.setModule(0, module);
    // Descriptor table entry 5: type 19.
    EXPECT_EQ(exchange({0x17, 1, 10, 0, 0, 1, 10, 0, 0, 0, 0, 0, 2, 0, 0x55}, 7), (Bytes {0x17, 1, 2, 0, 19, 0, 0x55}));
    // Data length (attribute 2) of descriptor 5: 4.
    EXPECT_EQ(exchange({0x17, 2, 10, 0, 0, 5, 0, 0, 0, 0, 2, 0, 2, 0, 0x55}, 7), (Bytes {0x17, 2, 2, 0, 4, 0, 0x55}));
    // A version write (option 1) into the data block is acknowledged by an empty frame.
    EXPECT_EQ(exchange({0x18, 3, 13, 0, 0, 5, 3, 0, 0, 0, 9, 1, 3, 0, 7, 8, 9, 0x55}, 5), (Bytes {0x18, 3, 0, 0, 0x55}));
    station.inspectModule(0, [](const headstation::SimModule* m) {
        EXPECT_EQ(m->SecProcData(), (Bytes {1, 0, 1, 7, 8, 9}));
        EXPECT_EQ(m->VersionWrites(), 1u);
    });
    // Outside the object, an unknown object, an empty slot: refused with bit 7 in the command.
    EXPECT_EQ(exchange({0x17, 4, 10, 0, 0, 5, 4, 0, 0, 0, 9, 0, 3, 0, 0x55}, 5), (Bytes {0x97, 4, 0, 0, 0x55}));
    EXPECT_EQ(exchange({0x18, 5, 11, 0, 0, 60, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x55}, 5), (Bytes {0x98, 5, 0, 0, 0x55}));
    EXPECT_EQ(exchange({0x19, 6, 11, 0, 9, 10, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x55}, 5), (Bytes {0x99, 6, 0, 0, 0x55}));
    // Only the accepted write counts; the refusals are also empty frames but are not
    // acknowledgements.
    EXPECT_EQ(station.acknowledgementsSent(), 1u);
}

TEST_F(ServiceServerTest, FlashObjectCarriesSpiFrames)
{
    SimModuleConfig module;
    module.flash = SimFlashKind::M25P;
    station.setModule(1, module);
    // Read identification through the flash object: the reply has the request's length.
    EXPECT_EQ(exchange({0x19, 1, 15, 0, 1, 10, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0x9F, 0, 0, 0, 0x55}, 10),
        (Bytes {0x19, 1, 5, 0, 0, 0xFF, 0x20, 0x20, 0x15, 0x55}));
    // Status read: all block-protect bits are set on a fresh chip.
    EXPECT_EQ(exchange({0x19, 2, 13, 0, 1, 10, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x05, 0, 0x55}, 8),
        (Bytes {0x19, 2, 3, 0, 0, 0xFF, 0x1C, 0x55}));
}

TEST_F(ServiceServerTest, BrokenFrameClosesTheConnection)
{
    // The last byte is 0x54 where a frame has to end with 0x55.
    const Bytes broken {0x01, 0x00, 0x00, 0x00, 0x54};
    ASSERT_EQ(socket.writeAll(broken.data(), broken.size(), kWait).status, net::IoResult::Status::Ok);
    std::uint8_t byte = 0;
    EXPECT_EQ(socket.readSome(&byte, 1, kWait).status, net::IoResult::Status::Closed);
    // The broken request is still recorded, together with the reason it was turned down.
    ASSERT_EQ(station.received().size(), 1u);
    EXPECT_EQ(station.received()[0].problem, "no end delimiter");
}

TEST_F(ServiceServerTest, ScriptedFaultsChangeTheNextAnswer)
{
    const Bytes version {0x01, 0x00, 0x00, 0x00, 0x55};
    station.queueFault(headstation::ServiceFault::ExtraBytes);
    // All ten bytes have to be read here, or the three 0xEE would stand in front of the next
    // answer.
    EXPECT_EQ(exchange(version, 10), (Bytes {0x01, 0x00, 0x02, 0x00, 0x32, 0x0D, 0x55, 0xEE, 0xEE, 0xEE}));
    station.queueFault(headstation::ServiceFault::NoDelimiter);
    EXPECT_EQ(exchange(version, 7).back(), 0x00);
    station.queueFault(headstation::ServiceFault::Split);
    // The answer comes in pieces, which readAll joins, so the bytes are those of an undisturbed
    // one. A queued fault is used up by one answer.
    EXPECT_EQ(exchange(version, 7), (Bytes {0x01, 0x00, 0x02, 0x00, 0x32, 0x0D, 0x55}));
}

TEST_F(ServiceServerTest, LateAnswerHoldsBackTheRequestsBehindIt)
{
    // Only counter 7 is delayed; 8 has to wait because answers keep the order of the requests.
    station.answerLate([](const headstation::ServiceRequest& request) { return request.counter == 7; }, 300ms);
    const Bytes requests {0x01, 0x07, 0x00, 0x00, 0x55, 0x01, 0x08, 0x00, 0x00, 0x55};
    ASSERT_EQ(socket.writeAll(requests.data(), requests.size(), kWait).status, net::IoResult::Status::Ok);
    std::uint8_t byte = 0;
    // 100ms is well inside the 300ms delay, so not even the answer to counter 8 may have come.
    EXPECT_EQ(socket.readSome(&byte, 1, 100ms).status, net::IoResult::Status::TimedOut);
    // Then both, in the order asked, each with its request's counter.
    Bytes answers(14);
    answers.resize(socket.readAll(answers.data(), answers.size(), kWait).count);
    EXPECT_EQ(answers, (Bytes {0x01, 0x07, 0x02, 0x00, 0x32, 0x0D, 0x55, 0x01, 0x08, 0x02, 0x00, 0x32, 0x0D, 0x55}));
    EXPECT_EQ(station.received().size(), 2u);
}

TEST_F(ServiceServerTest, AnswersEveryRequestWhileItsRecordKeepsOnlyTheNewestOrNone)
{
    struct Case {
        const char* name;
        bool enabled;
        std::size_t kept;
    };
    constexpr std::uint8_t kRequests = 30;
    for (const Case& c : {Case {"off", false, 0}, Case {"past its bound", true, 4}}) {
        // Starts the counts afresh, so that the first case's 30 dropped requests do not show in
        // the second.
        station.clearReceived();
        station.receivedRecord().setEnabled(c.enabled);
        station.receivedRecord().setLimit(4);
        for (std::uint8_t counter = 0; counter < kRequests; ++counter)
            ASSERT_EQ(exchange({0x01, counter, 0x00, 0x00, 0x55}, 7), (Bytes {0x01, counter, 0x02, 0x00, 0x32, 0x0D, 0x55}))
                << c.name;
        EXPECT_EQ(station.receivedRecord().droppedCount(), kRequests - c.kept) << c.name;
        const auto kept = station.received();
        ASSERT_EQ(kept.size(), c.kept) << c.name;
        if (!kept.empty()) {
            // With 30 requests and 4 kept, counters 0 to 25 are gone and the oldest left is 26.
            EXPECT_EQ(kept.front().counter, kRequests - c.kept) << c.name;
        }
    }
}

// The program with --service: the service side of station 1 on a free port, with its demonstration
// modules, answers a module-information request.
TEST(HeadstationSimService, ProgramRunsTheServiceSide)
{
    simtest::SimProgram program({"--service", "0"});
    ASSERT_TRUE(program.started());
    unsigned port = 0;
    std::string line;
    // A line of another form leaves port at 0 and the loop goes on; an empty line ends it, and the
    // check below then fails.
    while (port == 0 && !(line = program.readLine()).empty())
        std::sscanf(line.c_str(), "headstation 1 service 127.0.0.1:%u", &port);
    ASSERT_NE(port, 0u);

    net::TcpSocket socket = simtest::ConnectToStation(static_cast<std::uint16_t>(port));
    const Bytes request {0x20, 0x00, 0x01, 0x00, 0x00, 0x55};
    socket.writeAll(request.data(), request.size(), kWait);
    Bytes answer(162);
    answer.resize(socket.readAll(answer.data(), answer.size(), kWait).count);
    ASSERT_EQ(answer.size(), 162u);
    EXPECT_EQ(answer[5], 16); // a module in slot 0

    EXPECT_TRUE(program.terminate()) << "the program did not end cleanly on SIGTERM";
}

} // namespace
