// The firmware update side of the simulated station, spoken to over loopback. Its frames are built
// and read with the station's own frame code (XwkipServerTest checks that code byte by byte); here
// what counts is what the side answers and what it keeps.
#include "tools/headstation-sim/FirmwareUpdateSide.h"
#include "tools/headstation-sim/SimFrame.h"
#include "tools/headstation-sim/tests/SimProgram.h"

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using headstation::FirmwareUpdateSide;
using headstation::XwkipServer;
using simtest::kWait;

class FirmwareUpdateSideTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(station.start());
        socket = simtest::ConnectToStation(station.port());
    }

    // Sends one request and reads its answer; an answer of command 0 when none came.
    headstation::SimFrame Exchange(std::uint16_t command, const Bytes& payload)
    {
        const Bytes frame = headstation::buildFrame(command, 0, payload);
        EXPECT_EQ(socket.writeAll(frame.data(), frame.size(), kWait).status, net::IoResult::Status::Ok);
        Bytes answer(2);
        if (socket.readAll(answer.data(), 2, kWait).count != 2)
            return {};
        answer.resize(headstation::getLe16(answer, 0));
        if (answer.size() < 8 || socket.readAll(answer.data() + 2, answer.size() - 2, kWait).count != answer.size() - 2)
            return {};
        return headstation::parseFrame(answer).frame;
    }

    static Bytes Block(std::uint32_t offset)
    {
        Bytes block(1032, 0x3C);
        headstation::putLe16(block, 0, static_cast<std::uint16_t>(offset));
        headstation::putLe16(block, 2, static_cast<std::uint16_t>(offset >> 16));
        headstation::putLe16(block, 4, 1024);
        headstation::putLe16(block, 6, 0);
        return block;
    }

    XwkipServer station;
    FirmwareUpdateSide update {station, {1000, false}};
    net::TcpSocket socket;
};

} // namespace

TEST_F(FirmwareUpdateSideTest, TakesAndAppliesAnUploadWhileItsRecordKeepsOnlyTheNewestBlocksOrNone)
{
    struct Case {
        const char* name;
        bool enabled;
        std::vector<std::uint32_t> keptOffsets;
    };
    constexpr std::uint32_t kBlocks = 6;
    const Case cases[] = {{"off", false, {}}, {"past its bound", true, {4096, 5120}}};
    for (const Case& c : cases) {
        update.blockRecord().clear();
        update.blockRecord().setEnabled(c.enabled);
        update.blockRecord().setLimit(2);
        Bytes echo;
        for (std::uint32_t n = 0; n < kBlocks; ++n) {
            const headstation::SimFrame answer = Exchange(headstation::kCmdUploadApplication, Block(n * 1024));
            ASSERT_EQ(answer.command, headstation::kCmdUploadApplication) << c.name << ": block " << n;
            ASSERT_EQ(answer.flags & 0xFF, 0) << c.name << ": block " << n;
            ASSERT_EQ(answer.payload.size(), 8u) << c.name;
            echo = answer.payload;
        }
        // The upload itself is the station's state, not a record: the apply checks it whole. The
        // last echo carries the CRC-32 over everything received; an empty file package has CRC 0.
        Bytes apply(16, 0);
        headstation::putLe16(apply, 0, kBlocks * 1024);
        std::copy(echo.begin() + 4, echo.end(), apply.begin() + 4);
        EXPECT_EQ(Exchange(headstation::kCmdApplyPackage, apply).flags & 0xFF, 0) << c.name << ": the apply is refused";
        ASSERT_TRUE(update.lastApply().has_value()) << c.name;
        EXPECT_TRUE(update.lastApply()->accepted) << c.name;

        std::vector<std::uint32_t> offsets;
        for (const headstation::UploadBlockSeen& block : update.blocks())
            offsets.push_back(block.offset);
        EXPECT_EQ(offsets, c.keptOffsets) << c.name;
        EXPECT_EQ(update.blockRecord().droppedCount(), kBlocks - c.keptOffsets.size()) << c.name;
    }
}
