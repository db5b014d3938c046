/*
 * Runs whole firmware updates against a simulated module and checks what reached the chip, how
 * many frames it took and which step an error names. A test plugs in a module with AddModule,
 * builds a matching image with MakeBlock, calls Update and then looks into the module with
 * ExpectModule. A complete update writes the version twice: it is cleared first and set to the
 * package's version at the end, so an update that fails in between leaves a cleared version
 * behind. Pauses run in simulated time, while waits for replies take real time.
 */
#include "moduleupdater/core/ModuleUpdate.h"
#include "moduleupdater/core/UpdateTexts.h"
#include "moduleupdater/core/tests/PackageFixture.h"
#include "moduleupdater/core/tests/SimulatorFixture.h"

#include <gtest/gtest.h>

#include "tools/testsupport/WaitUntil.h"

#include <atomic>
#include <regex>

namespace moduleupdater {
namespace {

using headstation::DoneFault;
using headstation::SimFlashKind;
using headstation::SimModule;
using headstation::SimModuleConfig;

constexpr unsigned kSlot = 1;

// A progress dialog that asks to cancel once it has advanced a number of times.
class CancellingProgress final : public NullProgress {
public:
    explicit CancellingProgress(int after)
        : after_(after)
    {
    }
    void StepProgress(int steps) override
    {
        NullProgress::StepProgress(steps);
        // Counts calls, not the amount each one advances, and asks for the cancel exactly once.
        if (++steps_ == after_)
            SetCancelRequest(true);
    }

private:
    int after_;
    int steps_ = 0;
};

// The fake clock, doing something in every pause.
class PausingClock final : public win32::Clock {
public:
    explicit PausingClock(win32::Clock& clock)
        : clock_(clock)
    {
    }
    TimePoint now() const override { return clock_.now(); }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        // Simulated time moves on first, so the hook already sees the time after the pause. It
        // runs on the thread that pauses and holds it up until it returns.
        clock_.sleepFor(duration);
        if (duringPause)
            duringPause();
    }
    // May stay empty; the pauses are then plain ones.
    std::function<void()> duringPause;

private:
    win32::Clock& clock_;
};

// The flash layer for M25P and the updater pause through the hooked clock, so a test can act in
// the gap before a repeat.
class ModuleUpdateTest : public testing::SimulatorTest {
protected:
    void AddModule(SimFlashKind kind, const std::function<void(SimModuleConfig&)>& change = {})
    {
        module.flash = kind;
        // The last three bytes are the version, here 1.0.0; a change can still replace them.
        module.secProcData = {1, 0, 1, 1, 0, 0};
        if (change)
            change(module);
        station.setModule(kSlot, module);
        // The main form hands the connected client to both layers.
        ASSERT_EQ(m25p.Init(&client), 0);
        ASSERT_EQ(at45.Init(&client), 0);
        std::vector<ModuleInfo> modules(2);
        // Two slots are examined because the module sits in slot 1. The information must be read
        // after setModule, or it would not describe this module.
        ASSERT_EQ(client.GetModInf(modules.data(), 2), 2);
        info = modules[kSlot];
        // Without a published index the updater would have no place to write the version to.
        ASSERT_NE(info.SecProcIndex, 0);
    }

    // The image block of a package made for the simulated module's layout.
    void MakeBlock(std::size_t size, std::uint32_t flashType)
    {
        testing::PackageLayout layout;
        auto& b = layout.blocks[0];
        b.flashType = flashType;
        b.version = 0x02050700;
        b.data = testing::ImageBytes(size);
        b.control[0] = {module.flashObject, 0, 0};
        // The control entries depend on the flash type. Type 3 uses five: flash object, three
        // entries for bits C, D and E, and Done last. Otherwise there are three, with Done in
        // third place.
        if (flashType == 3) {
            b.control[1] = {module.controlObject, 0, module.bitC};
            b.control[2] = {0, 0, module.bitD};
            b.control[3] = {0, 0, module.bitE};
            b.control[4] = {module.doneObject, module.doneOffset, module.doneBit};
        } else {
            b.control[1] = {module.controlObject, module.controlOffset, 0};
            b.control[2] = {module.doneObject, module.doneOffset, module.doneBit};
        }
        package = testing::BuildPackage(layout);
        std::string error;
        std::size_t offset = 0;
        bool needsLogin = false;
        // Going through the real check gives ReadImageBlock its offset and proves that the package
        // was accepted before the update is judged.
        ASSERT_EQ(CheckPackage(package, module.vendorId, module.moduleId, module.revision, error, offset, 0, needsLogin), 0) << error;
        ASSERT_TRUE(ReadImageBlock(package, offset, block));
        // A copy of the image to compare the chip's memory with after the update.
        image.assign(block.Data.begin(), block.Data.end());
    }

    int Update()
    {
        // What AddModule or an earlier update left behind is dropped, so frame and log counts
        // belong to this update alone. The result is 0 for a clean run, the number of repeats when
        // some were needed, or negative.
        log.Clear();
        station.clearReceived();
        return updater.UpdateModule(&client, kSlot, &block, 0, info, errorText);
    }

    // How often the client waited for acknowledgements of n bytes (5 per write frame).
    std::size_t AckWaits(unsigned bytes) const { return CountLog("Command=24, Length=" + std::to_string(bytes) + ", Expected=" + std::to_string(bytes) + ", OK"); }

    std::size_t FlashFrames(std::uint8_t command) const
    {
        std::size_t count = 0;
        for (const auto& request : station.received()) {
            const auto& p = request.payload;
            // The opcode is in byte 12 behind a write enable and in byte 11 otherwise. The size
            // test keeps both reads inside the payload.
            if (request.command == 24 && p.size() > 12 && p[1] == module.flashObject && p[p[10] == 1 ? 12 : 11] == command)
                ++count;
        }
        return count;
    }

    void ExpectModule(const std::function<void(const SimModule&)>& check)
    {
        station.inspectModule(kSlot, [&](const SimModule* m) {
            // An empty slot ends the inspection here, before the check could use a null module.
            ASSERT_NE(m, nullptr);
            check(*m);
        });
    }

    SimModuleConfig module;
    ModuleInfo info;
    std::vector<std::uint8_t> package;
    ImageBlock block;
    std::vector<std::uint8_t> image;
    std::string errorText;
    NullProgress progress;
    // Declared ahead of the layer and the updater, which are both constructed with it; members are
    // built in declaration order.
    PausingClock pauses {clock};
    M25PLayer m25p {log, pauses};
    AT45Layer at45;
    ModuleUpdate updater {m25p, at45, progress, ui, log, pauses};
};

TEST_F(ModuleUpdateTest, FullM25PUpdate)
{
    AddModule(SimFlashKind::M25P);
    MakeBlock(70000, 1); // two sectors; 273 whole pages and one of 112 bytes
    ASSERT_EQ(Update(), 0) << errorText;
    EXPECT_EQ(errorText, kStepNoError);

    // 273 pages of 4 x 52 + 48 bytes, each collecting 5 acknowledgements; the last page 52 + 52 + 8 with 3.
    EXPECT_EQ(FlashFrames(kM25PPageProgram), 273u * 5 + 3);
    // Five acknowledgements of 5 bytes for a whole page, three for the last.
    EXPECT_EQ(AckWaits(25), 273u);
    EXPECT_EQ(AckWaits(15), 1u);
    EXPECT_EQ(FlashFrames(kM25PSectorErase), 2u);
    // Nothing is left unread, so no acknowledgement can be taken for the answer to a later
    // request.
    EXPECT_EQ(client.Socket().Pending(), 0u);
    ExpectModule([&](const SimModule& m) {
        const auto& memory = m.M25P()->Memory();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
        // 0x20000 is the end of the second sector. The bytes behind the image are erased but not
        // programmed.
        EXPECT_TRUE(std::all_of(memory.begin() + 70000, memory.begin() + 0x20000, [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(m.M25P()->Refused(), 0u);
        EXPECT_TRUE(m.Done());
        EXPECT_FALSE(m.InProgrammingMode());
        // 0.0.0 first, then the package's version.
        EXPECT_EQ(m.VersionWrites(), 2u);
        // The first three bytes are kept; only 1.0.0 has become 2.5.7.
        EXPECT_EQ(m.SecProcData(), std::vector<std::uint8_t>({1, 0, 1, 2, 5, 7}));
    });
    EXPECT_FALSE(progress.Shown());
    EXPECT_EQ(CountLog("Setting ProgB to 1"), 1u);
    EXPECT_EQ(CountLog("Setting ProgB to 0"), 1u);
}

TEST_F(ModuleUpdateTest, FullAT45Update)
{
    AddModule(SimFlashKind::AT45);
    MakeBlock(3000, 3); // five whole pages and one of 360 bytes
    ASSERT_EQ(Update(), 0) << errorText;
    // A whole page takes ten fragments of up to 53 bytes. The last 360 bytes are 6 x 53 + 42 and
    // take seven, whose acknowledgements add up to 35 bytes.
    EXPECT_EQ(FlashFrames(kAT45WriteBuffer1) + FlashFrames(kAT45WriteBuffer2), 5u * 10 + 7);
    EXPECT_EQ(AckWaits(50), 5u);
    EXPECT_EQ(AckWaits(35), 1u);
    // Six pages alternate between the two buffers, three each.
    EXPECT_EQ(FlashFrames(kAT45ProgramBuffer1), 3u);
    EXPECT_EQ(FlashFrames(kAT45ProgramBuffer2), 3u);
    EXPECT_EQ(client.Socket().Pending(), 0u);
    ExpectModule([&](const SimModule& m) {
        const auto& memory = m.AT45()->Memory();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
        EXPECT_EQ(m.AT45()->Refused(), 0u);
        EXPECT_TRUE(m.Done());
        EXPECT_EQ(m.SecProcData(), std::vector<std::uint8_t>({1, 0, 1, 2, 5, 7}));
    });

    // The buffer toggle carries over into the next update, which starts with buffer 1 again only
    // because six pages went out; an odd page count starts the next one with buffer 2.
    MakeBlock(528 * 3, 3);
    ASSERT_EQ(Update(), 0) << errorText;
    EXPECT_EQ(at45.Buffer(), 2);
    MakeBlock(2000, 3);
    ASSERT_EQ(Update(), 0) << errorText;
    // 2000 bytes are three whole pages and one of 416. Starting with buffer 2, the four pages use
    // buffers 2, 1, 2 and 1.
    EXPECT_EQ(FlashFrames(kAT45ProgramBuffer2), 2u);
    ExpectModule([&](const SimModule& m) { EXPECT_TRUE(std::equal(image.begin(), image.end(), m.AT45()->Memory().begin())); });
}

// The station acknowledges the last fragment of one page after the client gave up waiting: that page
// is written again after the pause before a repeat, in which the late acknowledgement arrives, and the
// repeat is not given it for one of its own.
TEST_F(ModuleUpdateTest, LateAcknowledgementCostsOneRepeatOfItsPage)
{
    AddModule(SimFlashKind::M25P);
    MakeBlock(1000, 1); // pages at 0, 256, 512 and 768, five fragments each
    // The late answer comes after 600 ms, well past this limit. Both run in real time, so the
    // shorter unit also keeps the test quick.
    client.SetReplyTimeUnit(std::chrono::milliseconds(1)); // acknowledgements are waited for 200 ms
    // 256 + 208 = 464, the address this fragment carries in its own command.
    constexpr std::uint32_t kLateFragment = 256 + 4 * 52; // the second page's last fragment
    // Atomic because the station's side sets it while the test's thread reads it in the pause.
    std::atomic<bool> late {false};
    station.answerLate(
        [&late, object = module.flashObject](const headstation::ServiceRequest& request) {
            const auto& p = request.payload;
            // The prefix is compared before byte 12 is taken as the opcode, since without a write
            // enable the opcode would be in byte 11. The address follows with its high byte first.
            const bool match = request.command == kCmdAcyclicWrite && p.size() > 16 && p[1] == object && p[10] == kPrefixWriteEnable
                && p[12] == kM25PPageProgram && ((p[13] << 16) | (p[14] << 8) | p[15]) == kLateFragment;
            if (match)
                late = true;
            return match;
        },
        std::chrono::milliseconds(600));
    // The program pauses 100 ms before a repeat; here the pause lasts until the late answer is in.
    pauses.duringPause = [&] {
        // The exchange clears the flag, so just one pause waits; later ones would wait in vain for
        // an answer that has already been dropped. The 5 pending bytes are one complete
        // acknowledgement.
        if (late.exchange(false)) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return client.Socket().Pending() == 5; }));
        }
    };

    ASSERT_EQ(Update(), 1) << errorText; // one page repeated
    ExpectModule([&](const SimModule& m) {
        EXPECT_TRUE(std::equal(image.begin(), image.end(), m.M25P()->Memory().begin()));
        EXPECT_EQ(m.M25P()->Refused(), 0u);
    });
    EXPECT_EQ(CountLog("Retry of prog page... (addr = 00000100, length = 256, result = -200)"), 1u);
    EXPECT_EQ(CountLog("Retry of"), 1u);
    // The one refused reply is the timed-out one.
    EXPECT_EQ(CountLog("Command=24, Length=20, Expected=25, Error=LENGTH"), 1u);
    EXPECT_EQ(CountLog("Error="), 1u);
    // The first write of the repeat opens a new exchange and thereby throws the late answer away.
    // Otherwise it would count as one of the repeat's five.
    EXPECT_EQ(CountLog("DIVUZEZA: Dropping late frame"), 1u);
    EXPECT_EQ(client.Socket().Pending(), 0u);
}

TEST_F(ModuleUpdateTest, SectorsToEraseAreRoundedUp)
{
    AddModule(SimFlashKind::M25P);
    // 65536 bytes fill one sector exactly, and a single byte more needs a second. The second round
    // starts on a chip that already holds an image, so it also relies on the erase.
    for (const auto& [size, sectors] : {std::pair {65536u, 1u}, std::pair {65537u, 2u}}) {
        MakeBlock(size, 1);
        ASSERT_EQ(Update(), 0) << errorText;
        EXPECT_EQ(FlashFrames(kM25PSectorErase), sectors) << size;
        ExpectModule([&](const SimModule& m) { EXPECT_TRUE(std::equal(image.begin(), image.end(), m.M25P()->Memory().begin())); });
    }
}

TEST_F(ModuleUpdateTest, FailedVersionWriteAfterProgrammingNamesTheNewVersion)
{
    // One accepted write lets the version be cleared and makes the final one fail.
    AddModule(SimFlashKind::AT45, [](SimModuleConfig& m) { m.acceptedVersionWrites = 1; });
    MakeBlock(600, 3);
    // A code of its own sets this apart from a failed programming step (-200): the image is
    // complete on the chip and only the version is missing.
    EXPECT_EQ(Update(), -300);
    EXPECT_EQ(errorText, "SetModuleVer to V2.5.7");
    EXPECT_EQ(CountLog("Error during update: SetModuleVer to V2.5.7 (result=-100)"), 1u);
    ExpectModule([&](const SimModule& m) {
        EXPECT_TRUE(std::equal(image.begin(), image.end(), m.AT45()->Memory().begin()));
        EXPECT_EQ(m.SecProcData()[3], 0);
    });
}

TEST_F(ModuleUpdateTest, ImageLargerThanTheChipIsRefusedBeforeErasing)
{
    AddModule(SimFlashKind::M25P);
    // One byte more than the 0x200000 the chip reports. The log line gives that capacity, 2097152,
    // as the result.
    MakeBlock(0x200001, 1);
    EXPECT_EQ(Update(), -200);
    EXPECT_EQ(errorText, kStepImageTooLarge);
    EXPECT_EQ(CountLog("Error during update: Image too large (result = 2097152)"), 1u);
    EXPECT_EQ(FlashFrames(kM25PSectorErase), 0u);
    ExpectModule([](const SimModule& m) {
        EXPECT_EQ(m.M25P()->SectorErases(), 0u);
        // 0xA5 is what the simulated chip held before; an erase would have left 0xFF.
        EXPECT_EQ(m.M25P()->Memory()[0], 0xA5);
    });
}

TEST_F(ModuleUpdateTest, AT45ImageLargerThanTheChipIsRefused)
{
    AddModule(SimFlashKind::AT45);
    // One byte above the AT45 chip's 0x400000.
    MakeBlock(0x400001, 3);
    EXPECT_EQ(Update(), -200);
    EXPECT_EQ(errorText, kStepImageTooLarge);
    ExpectModule([](const SimModule& m) { EXPECT_EQ(m.AT45()->PagePrograms(), 0u); });
}

TEST_F(ModuleUpdateTest, UnknownFlashTypeLeavesTheVersion)
{
    AddModule(SimFlashKind::M25P);
    MakeBlock(100, 2);
    EXPECT_EQ(Update(), -1);
    // An unknown type is refused before the first frame, so the old version stays readable instead
    // of being cleared for an update that cannot run.
    EXPECT_TRUE(station.received().empty());
    ExpectModule([](const SimModule& m) {
        EXPECT_EQ(m.VersionWrites(), 0u);
        EXPECT_EQ(m.SecProcData(), std::vector<std::uint8_t>({1, 0, 1, 1, 0, 0}));
    });
}

struct FailureCase {
    const char* name;
    SimFlashKind kind;
    DoneFault fault;
    std::function<void(SimModuleConfig&)> change;
    // The text expected as the error, which names the step that failed.
    const char* step;
};

class ModuleUpdateFailureTest : public ModuleUpdateTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModuleUpdateFailureTest, StopsAtTheStepAndLeavesTheVersionCleared)
{
    const FailureCase& c = GetParam();
    AddModule(c.kind, [&](SimModuleConfig& m) {
        m.doneFault = c.fault;
        // Runs after the fault is set; an empty function means that the fault is the whole case.
        if (c.change)
            c.change(m);
    });
    MakeBlock(1000, c.kind == SimFlashKind::M25P ? 1 : 3);
    // The caller gets the same code whichever step failed, and the text tells the steps apart. The
    // step's own code appears only in the log, where just its minus sign is compared.
    EXPECT_EQ(Update(), -200);
    EXPECT_EQ(errorText, c.step);
    EXPECT_FALSE(progress.Shown());
    EXPECT_EQ(CountLog(std::string("Error during update: ") + c.step + " (result=-"), 1u);
    ExpectModule([](const SimModule& m) {
        // The one write is the clearing at the start; the package's version was never sent.
        EXPECT_EQ(m.VersionWrites(), 1u);
        EXPECT_EQ(m.SecProcData()[3], 0);
    });
}

// The cases follow an update from start to end: Done that does not clear stops it before erasing,
// a wrong chip, page size or protection stops it at identification, and Done that does not set
// shows up after programming.
INSTANTIATE_TEST_SUITE_P(Steps, ModuleUpdateFailureTest,
    ::testing::Values(FailureCase {"M25PDoneNeverClears", SimFlashKind::M25P, DoneFault::NeverClears, {}, kStepDoneNotCleared},
        FailureCase {"M25PDoneNeverSet", SimFlashKind::M25P, DoneFault::NeverSets, {}, kStepDoneNotSet},
        FailureCase {"AT45DoneNeverClears", SimFlashKind::AT45, DoneFault::NeverClears, {}, kStepDoneNotCleared},
        FailureCase {"AT45DoneNeverSet", SimFlashKind::AT45, DoneFault::NeverSets, {}, kStepDoneNotSet},
        FailureCase {"M25PUnknownChip", SimFlashKind::M25P, DoneFault::None, [](SimModuleConfig& m) { m.m25p.memoryType = 0x30; },
            kStepUnknownFlashMem},
        FailureCase {"AT45UnknownChip", SimFlashKind::AT45, DoneFault::None, [](SimModuleConfig& m) { m.at45.deviceCode = 0x26; },
            kStepUnknownFlashMem},
        FailureCase {"AT45PageSize512", SimFlashKind::AT45, DoneFault::None, [](SimModuleConfig& m) { m.at45.pageSize512 = true; },
            kStepAT45PageSize},
        FailureCase {"AT45Protected", SimFlashKind::AT45, DoneFault::None, [](SimModuleConfig& m) { m.at45.protect = true; },
            kStepAT45Protect}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ModuleUpdateTest, DoneNeverClearingStopsBeforeAnythingIsErased)
{
    AddModule(SimFlashKind::M25P, [](SimModuleConfig& m) { m.doneFault = DoneFault::NeverClears; });
    MakeBlock(1000, 1);
    const auto before = clock.now();
    // Calls the step for this chip directly, because UpdateModule would turn its own code -250
    // into -200.
    ASSERT_EQ(updater.UpdateModuleM25P(kSlot, &block, &progress, &client, &errorText), -250);
    EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(500)); // five reads, 100 ms before each
    EXPECT_EQ(CountLog("Retry of reading Done... (result = 1)"), 5u);
    ExpectModule([](const SimModule& m) { EXPECT_EQ(m.M25P()->SectorErases(), 0u); });
    // Missing arguments have their own codes: -2 for the block, -3 for the progress dialog.
    EXPECT_EQ(updater.UpdateModuleM25P(kSlot, nullptr, &progress, &client, &errorText), -2);
    EXPECT_EQ(updater.UpdateModuleAT45(kSlot, &block, nullptr, &client, &errorText), -3);
}

TEST_F(ModuleUpdateTest, CancelIsNoticedAtTheNextCheckpoint)
{
    AddModule(SimFlashKind::M25P);
    MakeBlock(70000, 1);
    // 70000 bytes cover two sectors, so the third step is the end of erasing and the cancel is
    // reported as -550.
    CancellingProgress cancelling(3); // erase progress, first sector, second sector
    EXPECT_EQ(updater.UpdateModuleM25P(kSlot, &block, &cancelling, &client, &errorText), -550);
    EXPECT_EQ(errorText, kStepCanceled);
    // The twentieth step lies beyond the three of the erase, so this cancel is met while pages are
    // programmed and gives -650. The text is the same for both.
    CancellingProgress later(20);
    EXPECT_EQ(updater.UpdateModuleM25P(kSlot, &block, &later, &client, &errorText), -650);
    EXPECT_EQ(errorText, kStepCanceled);
}

} // namespace
} // namespace moduleupdater
