/*
 * Drives the two flash layers through the protocol client against a simulated head station.
 * Results are judged by the return codes, the frames the station recorded, the log and the
 * simulated chip's memory. A test puts a chip into slot 2 with AddModule, hands the client to the
 * layer with Init and names object and slot with SetModSet; until both are done, commands are
 * refused before anything is sent. Log and recorded frames accumulate, so they are cleared right
 * before a call whose frames or lines are counted.
 */
#include "moduleupdater/core/AT45Layer.h"
#include "moduleupdater/core/M25PLayer.h"
#include "moduleupdater/core/tests/PackageFixture.h"
#include "moduleupdater/core/tests/SimulatorFixture.h"

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

using headstation::SimFlashKind;
using headstation::SimModule;
using headstation::SimModuleConfig;

class FlashLayerTest : public testing::SimulatorTest {
protected:
    // The change runs after the kind is set and before the station gets the configuration. It
    // edits the member, so a setting from an earlier call in the same test stays until it is
    // overwritten.
    void AddModule(SimFlashKind kind, const std::function<void(SimModuleConfig&)>& change = {})
    {
        module.flash = kind;
        if (change)
            change(module);
        station.setModule(2, module);
    }

    // Data sizes of the SPI frames written to the flash object, in order.
    std::vector<std::size_t> FlashWrites(std::uint8_t command) const
    {
        std::vector<std::size_t> sizes;
        for (const auto& request : station.received()) {
            const auto& p = request.payload;
            // Byte 12 is read when the prefix is 1, so shorter payloads are skipped first. The
            // sizes count from byte 10 and thus include prefix, opcode and address besides the
            // data.
            if (request.command == 24 && p.size() > 12 && p[1] == module.flashObject) {
                const std::size_t at = p[10] == 1 ? 12 : 11; // behind the prefix and, for prefix 1, the write enable
                if (p[at] == command)
                    sizes.push_back(p.size() - 10);
            }
        }
        return sizes;
    }

    SimModuleConfig module;
    M25PLayer m25p {log, clock};
    AT45Layer at45;
};

// The missing client (-10) is reported before the missing object and slot (-11), and both before
// bad arguments. That is why the last command gives -10 again after DeInit, although object and
// slot had been set.
TEST_F(FlashLayerTest, CommandsFailUntilInterfaceObjectAndSlotAreSet)
{
    std::uint8_t status = 0;
    EXPECT_EQ(m25p.Command(kM25PReadStatus, 0, &status, nullptr, 0, 0), -10);
    EXPECT_EQ(at45.Command(kAT45ReadStatus, 0, &status, nullptr, 0, 0), -10);
    ASSERT_EQ(m25p.Init(&client), 0);
    ASSERT_EQ(at45.Init(&client), 0);
    // A refused null client leaves the earlier one in place: the next command fails with -11, not
    // -10.
    EXPECT_EQ(m25p.Init(nullptr), -1);
    EXPECT_EQ(m25p.Command(kM25PReadStatus, 0, &status, nullptr, 0, 0), -11);
    EXPECT_EQ(at45.Command(kAT45ReadStatus, 0, &status, nullptr, 0, 0), -11);
    EXPECT_EQ(m25p.SetModSet(4, 2), -1);
    EXPECT_EQ(m25p.SetModSet(65, 2), -1);
    EXPECT_EQ(m25p.SetModSet(10, 32), -2);
    ASSERT_EQ(m25p.SetModSet(10, 2), 0);
    EXPECT_EQ(m25p.Command(kM25PReadStatus, 0, nullptr, nullptr, 0, 0), -3);
    EXPECT_EQ(m25p.Command(kM25PPageProgram, 0, nullptr, nullptr, 0, 1), -4);
    std::vector<std::uint8_t> data(59);
    EXPECT_EQ(m25p.Command(kM25PPageProgram, 0, nullptr, data.data(), 59, 1), -5);
    EXPECT_EQ(m25p.Command(0x0B, 0, &status, nullptr, 0, 0), -1);
    // The refusals above happen inside the layers, so the station has seen no frame at all.
    EXPECT_TRUE(station.received().empty());
    m25p.DeInit();
    EXPECT_EQ(m25p.Command(kM25PReadStatus, 0, &status, nullptr, 0, 0), -10);
}

TEST_F(FlashLayerTest, M25PPageGoesOutInFragmentsOf52WithOneAcknowledgementWait)
{
    AddModule(SimFlashKind::M25P, [](SimModuleConfig& m) { m.m25p.latchLingerReads = 1; });
    m25p.Init(&client);
    m25p.SetModSet(module.flashObject, 2);
    EXPECT_EQ(m25p.ReadId(), 0x200000);
    // The status reads 0x02 once after the write cycle: not ready, read again after 50 ms.
    const auto before = clock.now();
    ASSERT_EQ(m25p.DisWp(), 0);
    EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(100));
    ASSERT_EQ(m25p.SectorErase(0), 0);
    EXPECT_EQ(CountLog("Erasing sector 0 OK"), 1u);

    const auto page = testing::ImageBytes(256);
    log.Clear();
    station.clearReceived();
    ASSERT_EQ(m25p.ProgPage(0x100, page.data(), page.size()), 0);
    // 256 bytes are 4 x 52 + 48. Six bytes go ahead of the data (prefix, write enable, opcode,
    // three address bytes), which gives 58 four times and then 54.
    EXPECT_EQ(FlashWrites(kM25PPageProgram), (std::vector<std::size_t>{58, 58, 58, 58, 54}));
    // Five write frames are answered with 5 bytes each, and a single receive takes all 25.
    EXPECT_EQ(CountLog("Command=24, Length=25, Expected=25, OK"), 1u);
    EXPECT_EQ(CountLog("Receiving frame"), 1u);
    EXPECT_EQ(CountLog("Programming page OK (address = 00000100, length = 256)"), 1u);
    station.inspectModule(2, [&](const SimModule* m) {
        const auto& memory = m->M25P()->Memory();
        EXPECT_TRUE(std::equal(page.begin(), page.end(), memory.begin() + 0x100));
        EXPECT_EQ(m->M25P()->Refused(), 0u);
    });
    EXPECT_EQ(m25p.ProgPage(0, page.data(), 257), -2);
}

TEST_F(FlashLayerTest, M25PIdentification)
{
    struct Row {
        std::uint32_t capacity;
        std::uint8_t manufacturer, memoryType;
        int result;
    };
    // The memory type decides here: 0x40 is accepted from manufacturer 0x99, while 0x30 fails
    // although manufacturer 0x20 passes in the first row.
    for (const Row row : {Row {0x200000, 0x20, 0x20, 0x200000}, Row {0x400000, 0x99, 0x40, 0x400000}, Row {0x400000, 0x20, 0x30, -201}}) {
        AddModule(SimFlashKind::M25P, [&](SimModuleConfig& m) {
            m.m25p.capacity = row.capacity;
            m.m25p.manufacturer = row.manufacturer;
            m.m25p.memoryType = row.memoryType;
        });
        m25p.Init(&client);
        m25p.SetModSet(module.flashObject, 2);
        EXPECT_EQ(m25p.ReadId(), row.result);
    }
}

TEST_F(FlashLayerTest, AT45PageGoesOutInFragmentsOf53AndTheBufferToggles)
{
    AddModule(SimFlashKind::AT45);
    at45.Init(&client);
    at45.SetModSet(module.flashObject, 2);
    EXPECT_EQ(at45.ReadId(), 0x400000);
    const auto pages = testing::ImageBytes(3 * 528);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(at45.Buffer(), p % 2 + 1);
        station.clearReceived();
        log.Clear();
        ASSERT_EQ(at45.ProgPage(static_cast<std::uint32_t>(528 * p), pages.data() + 528 * p, 528), 0);
        const auto buffer = FlashWrites(p % 2 == 0 ? kAT45WriteBuffer1 : kAT45WriteBuffer2);
        // 528 bytes are 9 x 53 + 51. Without a write enable only five bytes go ahead of the data,
        // so the frames are 58 nine times and then 56.
        EXPECT_EQ(buffer, (std::vector<std::size_t>{58, 58, 58, 58, 58, 58, 58, 58, 58, 56}));
        EXPECT_EQ(CountLog("Command=24, Length=50, Expected=50, OK"), 1u);
        // The page address is the page number shifted by 10 bits.
        const auto program = FlashWrites(p % 2 == 0 ? kAT45ProgramBuffer1 : kAT45ProgramBuffer2);
        ASSERT_EQ(program.size(), 1u);
        // The program command is the last frame of a page. Its opcode is in byte 11 and its
        // address in bytes 12 to 14; page 2 gives 00 08 00.
        const std::vector<std::uint8_t> last = station.received().back().payload;
        ASSERT_EQ(last.size(), 15u);
        EXPECT_EQ((last[12] << 16) | (last[13] << 8) | last[14], p << 10);
    }
    station.inspectModule(2, [&](const SimModule* m) {
        const auto& memory = m->AT45()->Memory();
        EXPECT_TRUE(std::equal(pages.begin(), pages.end(), memory.begin()));
        EXPECT_EQ(m->AT45()->Refused(), 0u);
    });
    // 527 is not the start of a 528-byte page, and 529 bytes do not fit into one.
    EXPECT_EQ(at45.ProgPage(527, pages.data(), 10), -1);
    EXPECT_EQ(at45.ProgPage(528, pages.data(), 529), -2);
}

TEST_F(FlashLayerTest, AT45ThatStaysBusyIsNotProgrammed)
{
    AddModule(SimFlashKind::AT45, [](SimModuleConfig& m) { m.at45.programBusyReads = 10; });
    at45.Init(&client);
    at45.SetModSet(module.flashObject, 2);
    const auto page = testing::ImageBytes(528);
    // The first page succeeds because ProgPage does not wait for its own programming to end; the
    // busy chip is met by the next call.
    ASSERT_EQ(at45.ProgPage(0, page.data(), page.size()), 0);
    EXPECT_EQ(at45.ProgPage(528, page.data(), page.size()), -300);
    EXPECT_EQ(at45.Buffer(), 2); // the toggle moves only after a page was handed over
}

} // namespace
} // namespace moduleupdater
