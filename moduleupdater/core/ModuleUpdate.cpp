/*
 * Reprograms a secondary processor's serial flash and keeps the module's stored version in step
 * with it. UpdateModule sets the version to zero, runs the procedure for the block's flash type
 * and stores the new version only after that succeeds. Both procedures start with
 * BeginFlashUpdate, which sets the interface that the control-bit methods use, then enter
 * programming mode, check the chip, write the pages, release programming mode and end in
 * WaitForDone. Negative results are failures, while a success returns the number of repeated page
 * writes. Cancelling is noticed only at the checkpoints that follow a ProcessMessages call.
 */
#include "moduleupdater/core/ModuleUpdate.h"

#include "moduleupdater/core/FlashCommands.h"
#include "moduleupdater/core/PackageFormat.h"
#include "moduleupdater/core/UpdateTexts.h"
#include "moduleupdater/core/ZDmain_IF.h"

#include <algorithm>

namespace moduleupdater {

namespace {

// In the M25P procedure this is the total number of calls; the AT45 page loop allows this many
// repeats after the first call, so six in all.
constexpr int kAttempts = 5;
constexpr std::chrono::milliseconds kRetryPause {100};
constexpr std::chrono::milliseconds kDoneClearPause {100};
constexpr std::chrono::milliseconds kM25PDonePause {500};
constexpr std::chrono::milliseconds kAT45DonePause {50};
constexpr int kDoneReads = 50;
constexpr int kAT45ReadyReadsAfterProgramming = 100;
// The 50 steps held back match the 50 reads WaitForDone may make, one step for each.
constexpr int kProgressSteps = ProgressDialog::kMaximum - 50;
constexpr int kEraseProgress = 5;
constexpr int kSectorProgress = 2;

// Version word of a package: major bits 31-24, minor 23-16, patch 15-8.
int VersionPart(std::uint32_t version, int shift)
{
    return static_cast<int>((version >> shift) & 0xFF);
}

} // namespace

// interface_ stays null until a flash procedure begins, and until then the control-bit methods
// fail without reaching a module.
ModuleUpdate::ModuleUpdate(M25PLayer& m25p, AT45Layer& at45, ProgressDialog& progress, UiHooks& ui, LogSink& log,
    win32::Clock& clock)
    : m25p_(m25p)
    , at45_(at45)
    , progress_(progress)
    , ui_(ui)
    , log_(log)
    , clock_(clock)
{
}

// With flash false only the version is rewritten, and the flash type is not judged. A null
// interface or block returns -200 with errorText unchanged.
int ModuleUpdate::UpdateModule(ZDmain_IF* interface, std::uint8_t slot, const ImageBlock* block, unsigned processor,
    const ModuleInfo& info, std::string& errorText, bool flash)
{
    Logf(log_, "Updating module...");
    if (interface == nullptr || block == nullptr)
        return -200;
    // The flash type is judged before anything is changed on the module, so a package for an unknown
    // chip leaves the module's stored version as it is.
    if (flash && block->FlashType != kFlashTypeM25P && block->FlashType != kFlashTypeAT45) {
        errorText = kStepUnknownFlashType;
        Logf(log_, "Error during update: %s (result=%d)", errorText.c_str(), -1);
        return -1;
    }
    // Zero is stored before the flash is touched, so an update that fails or is cancelled midway
    // does not leave the old version number on a half-written chip.
    int result = interface->SetModuleVer(slot, 0, processor, info);
    if (result < 0) {
        errorText = kStepSetVersionZero;
        Logf(log_, "Error during update: %s (result=%d)", errorText.c_str(), result);
        return -100;
    }
    int procedure = 0;
    if (flash) {
        procedure = block->FlashType == kFlashTypeM25P ? UpdateModuleM25P(slot, block, &progress_, interface, &errorText)
                                                       : UpdateModuleAT45(slot, block, &progress_, interface, &errorText);
        // The procedure's own code, a cancel included, survives only in the log; the caller gets
        // -200 and the step text.
        if (procedure < 0) {
            Logf(log_, "Error during update: %s (result=%d)", errorText.c_str(), procedure);
            return -200;
        }
    }
    result = interface->SetModuleVer(slot, block->Version, processor, info);
    if (result < 0) {
        // A version word of 0x01020300 is reported as 1, 2 and 3; the lowest byte is not shown.
        errorText = Formatted(kStepSetVersionFormat, VersionPart(block->Version, 24), VersionPart(block->Version, 16),
            VersionPart(block->Version, 8));
        Logf(log_, "Error during update: %s (result=%d)", errorText.c_str(), result);
        return -300;
    }
    return procedure;
}

int ModuleUpdate::WriteControl(std::uint8_t slot, std::uint8_t objectIndex, std::uint8_t offset, std::uint8_t value)
{
    if (interface_ == nullptr)
        return -10;
    return interface_->AcyclicWrite(slot, objectIndex, offset, 0, 0, 1, &value, 1);
}

// Failures are negative, so callers that compare with exactly 0 or 1 treat a failed read as the
// awaited state not being reached.
int ModuleUpdate::ReadDone(std::uint8_t slot, const ControlEntry& done, bool logged)
{
    if (interface_ == nullptr)
        return -10;
    std::uint8_t value = 0;
    const int result = interface_->AcyclicRead(slot, done.Index, done.Offset, 0, 1, &value);
    if (result < 0) {
        if (logged)
            Logf(log_, "Reading DONE transaction failed (result = %d)", result);
        return -100;
    }
    // Masking with 7 keeps the shift inside the byte: a value of 0x20 with Bit 5 gives 1.
    const int bit = (value >> (done.Bit & 7)) & 1;
    if (logged)
        Logf(log_, "Read of Done: %d", bit);
    return bit;
}

int ModuleUpdate::SetProgB(std::uint8_t slot, const ControlEntry& progB, unsigned level)
{
    Logf(log_, "Setting ProgB to %u", level);
    // ProgB is active low: level 1 drives the line to 0.
    return WriteControl(slot, progB.Index, progB.Offset, level == 1 ? 0 : 1);
}

// Clears the control byte, then sets bit C alone, so the other bits are 0 whatever stood there
// before. With bitC 3 the writes are 0x00 and 0x08; the return code tells which of them failed.
int ModuleUpdate::PrepFlashPrg(std::uint8_t slot, std::uint8_t objectIndex, unsigned bitC)
{
    if (WriteControl(slot, objectIndex, 0, 0x00) < 0)
        return -100;
    if (WriteControl(slot, objectIndex, 0, static_cast<std::uint8_t>(1u << (bitC & 7))) < 0)
        return -200;
    return 0;
}

// Takes two writes so that D and E are already set when C rises. With C, D and E at bits 0, 1 and
// 2 the byte goes to 0x06 and then to 0x07.
int ModuleUpdate::FinishFlashPrg(std::uint8_t slot, std::uint8_t objectIndex, unsigned bitC, unsigned bitD, unsigned bitE)
{
    const auto c = static_cast<std::uint8_t>(1u << (bitC & 7));
    const auto de = static_cast<std::uint8_t>((1u << (bitD & 7)) | (1u << (bitE & 7)));
    if (WriteControl(slot, objectIndex, 0, de) < 0)
        return -100;
    if (WriteControl(slot, objectIndex, 0, static_cast<std::uint8_t>(c | de)) < 0)
        return -200;
    return 0;
}

// The pointers are checked before anything is changed, so a refusal opens no window and writes no
// error text.
int ModuleUpdate::BeginFlashUpdate(const ImageBlock* block, ProgressDialog* progress, ZDmain_IF* interface,
    std::string* errorText)
{
    if (block == nullptr)
        return -2;
    if (progress == nullptr)
        return -3;
    if (interface == nullptr)
        return -4;
    if (errorText == nullptr)
        return -5;
    *errorText = kStepNoError;
    // SetProgB, ReadDone and the other control-bit methods go through this member, so it must be
    // set before the first of them is called.
    interface_ = interface;
    progress->SetCaption(kProgressCaption);
    progress->ResetProgress();
    // A cancel left over from an earlier run would otherwise stop this one at its first
    // checkpoint.
    progress->SetCancelRequest(false);
    progress->ShowProgress();
    ui_.ProcessMessages();
    return 0;
}

// Holds ProgB active from before the chip is identified until the last page is written. Control
// entry 0 names the object for the flash commands, entry 1 is ProgB and entry 2 is DONE.
int ModuleUpdate::UpdateModuleM25P(std::uint8_t slot, const ImageBlock* block, ProgressDialog* progress,
    ZDmain_IF* interface, std::string* errorText)
{
    if (const int refused = BeginFlashUpdate(block, progress, interface, errorText); refused != 0)
        return refused;

    // Shared by the lambdas below: tried stores each call's result here, and fail and the retry
    // messages log it.
    int last = 0;
    auto fail = [&](const char* step, int code) {
        Logf(log_, "Error during update: %s (result = %d)", step, last);
        progress->CloseProgress();
        *errorText = step;
        return code;
    };
    // Five attempts with a pause before each repeat; true once `good` holds for the call's result.
    auto tried = [&](auto&& call, auto&& good, auto&& logRetry) {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            last = call();
            if (good(last))
                return true;
            // No pause follows the last attempt, so five failing calls cost four pauses, 400 ms in
            // all.
            if (attempt < kAttempts) {
                logRetry();
                clock_.sleepFor(kRetryPause);
            }
        }
        return false;
    };
    auto zeroOrMore = [](int result) { return result >= 0; };
    const auto& control = block->Control;
    const std::span<const std::uint8_t> data = block->Data;

    last = m25p_.SetModSet(control[0].Index, slot);
    if (last < 0)
        return fail(kStepM25PSetModSet, -100);
    if (!tried([&] { return SetProgB(slot, control[1], 1); }, zeroOrMore,
            [&] { Logf(log_, "Retry of setting Progb... (result = %d)", last); }))
        return fail(kStepSetProgb, -200);
    bool cleared = false;
    // The pause comes before each read to give DONE time to drop; five reads wait 500 ms in total.
    // A failed read does not count as cleared.
    for (int read = 0; read < kAttempts && !cleared; ++read) {
        clock_.sleepFor(kDoneClearPause);
        last = ReadDone(slot, control[2], true);
        cleared = last == 0;
        if (!cleared)
            Logf(log_, "Retry of reading Done... (result = %d)", last);
    }
    if (!cleared)
        return fail(kStepDoneNotCleared, -250);
    // Unlike the other steps this one needs a result above zero, because the result is the chip
    // size.
    if (!tried([&] { return m25p_.ReadId(); }, [](int result) { return result > 0; },
            [&] { Logf(log_, "Retry of reading memory ID... (result = %d)", last); }))
        return fail(kStepUnknownFlashMem, -300);
    // 24-bit addresses wrap: an image beyond the chip would be written over its own beginning.
    if (data.size() > static_cast<std::size_t>(last))
        return fail(kStepImageTooLarge, kResultImageTooLarge);
    if (!tried([&] { return m25p_.DisWp(); }, zeroOrMore,
            [&] { Logf(log_, "Retry of disabling write protect... (result = %d)", last); }))
        return fail(kStepM25PDisWp, -400);

    // Rounds up, so one byte beyond two sectors erases a third, and an empty image erases none.
    // Sectors behind the image keep their contents.
    const std::size_t sectors = (data.size() + kM25PSectorBytes - 1) / kM25PSectorBytes;
    progress->StepProgress(kEraseProgress);
    for (std::size_t sector = 0; sector < sectors; ++sector) {
        const auto number = static_cast<unsigned>(sector);
        if (!tried([&] { return m25p_.SectorErase(number); }, zeroOrMore,
                [&] { Logf(log_, "Retry of sector erase... (sector = %u, result = %d)", number, last); }))
            return fail(kStepM25PSectorErase, -500);
        progress->StepProgress(kSectorProgress);
        ui_.ProcessMessages();
        // By now at least one sector is erased, so cancelling here leaves the chip without its old
        // image.
        if (progress->CancelRequested())
            return fail(kStepCanceled, -550);
    }

    int repeats = 0;
    // Integer division gives 0 for an image of fewer bytes than kProgressSteps; each page then
    // advances the progress by one.
    const std::size_t stepSize = data.size() / kProgressSteps;
    std::size_t counted = 0;
    for (std::size_t at = 0; at < data.size(); at += kM25PPageBytes) {
        // The last page may be shorter than the others.
        const std::size_t length = std::min(kM25PPageBytes, data.size() - at);
        const auto address = static_cast<std::uint32_t>(at);
        int attempt = 0;
        if (!tried(
                [&] {
                    // Only calls after a page's first one count: a page written at the third
                    // attempt adds 2.
                    if (attempt++ > 0)
                        ++repeats;
                    return m25p_.ProgPage(address, data.data() + at, length);
                },
                zeroOrMore,
                [&] {
                    Logf(log_, "Retry of prog page... (addr = %08X, length = %u, result = %d)", address,
                        static_cast<unsigned>(length), last);
                }))
            return fail(kStepM25PProgPage, -600);
        counted += length;
        if (counted >= stepSize) {
            // The surplus is carried over rather than dropped. With a step size of 1000 and pages
            // of 256 bytes, the fourth page reaches 1024, steps once and leaves 24.
            counted -= stepSize;
            progress->StepProgress(1);
            ui_.ProcessMessages();
            if (progress->CancelRequested())
                return fail(kStepCanceled, -650);
        }
    }

    // Level 0 writes 1 and so releases the line; DONE is awaited only after this.
    if (!tried([&] { return SetProgB(slot, control[1], 0); }, zeroOrMore,
            [&] { Logf(log_, "Retry of setting ProgB... (result = %d)", last); }))
        return fail(kStepClearProgb, -700);
    ui_.ProcessMessages();
    clock_.sleepFor(kM25PDonePause);
    // Passing last lets fail log the final DONE reading. With 50 reads 500 ms apart, the wait can
    // last about 25 seconds.
    if (const auto failed = WaitForDone(slot, control[2], true, progress, kM25PDonePause, &last))
        return fail(failed->step, failed->code);
    return repeats;
}

// Differs from the M25P procedure in that the setup steps are tried once, there is no separate
// erase and fail leaves the logging to UpdateModule. Entries 1 to 3 supply the three programming
// bits, all written to the object of entry 1, and entry 4 is DONE.
int ModuleUpdate::UpdateModuleAT45(std::uint8_t slot, const ImageBlock* block, ProgressDialog* progress,
    ZDmain_IF* interface, std::string* errorText)
{
    if (const int refused = BeginFlashUpdate(block, progress, interface, errorText); refused != 0)
        return refused;

    auto fail = [&](const char* step, int code) {
        progress->CloseProgress();
        *errorText = step;
        return code;
    };
    const auto& control = block->Control;
    const std::span<const std::uint8_t> data = block->Data;

    if (at45_.SetModSet(control[0].Index, slot) < 0)
        return fail(kStepAT45SetModSet, -100);
    if (PrepFlashPrg(slot, control[1].Index, control[1].Bit) < 0)
        return fail(kStepPrepFlashPrg, -200);
    clock_.sleepFor(kDoneClearPause);
    // A single read decides here, and a failed read is refused just like a bit that is still set.
    if (ReadDone(slot, control[4], false) != 0)
        return fail(kStepDoneNotCleared, -250);
    if (at45_.Init(interface_) < 0)
        return fail(kStepInitNotOk, -275);
    const int chipSize = at45_.ReadId();
    if (chipSize < 0)
        return fail(kStepUnknownFlashMem, -300);
    // A reported size of 0 passes the check above but refuses any image that is not empty here.
    if (data.size() > static_cast<std::size_t>(chipSize))
        return fail(kStepImageTooLarge, kResultImageTooLarge);
    std::uint8_t status = 0;
    if (at45_.GetStatReg(&status) < 0)
        return fail(kStepAT45GetStatReg, -400);
    // Page size, protection and readiness are judged before the first write, so a refusal here
    // leaves the flash contents as they were.
    if ((status & kAT45StatusPageSize512) != 0)
        return fail(kStepAT45PageSize, -401);
    if ((status & kAT45StatusProtect) != 0)
        return fail(kStepAT45Protect, -402);
    if ((status & kAT45StatusReady) == 0)
        return fail(kStepAT45Ready, -403);

    int repeats = 0;
    const std::size_t stepSize = data.size() / kProgressSteps;
    std::size_t counted = 0;
    for (std::size_t at = 0; at < data.size(); at += kAT45PageBytes) {
        const std::size_t length = std::min(kAT45PageBytes, data.size() - at);
        bool written = false;
        // A failed page is repeated at once, up to five further times.
        for (int attempt = 0; attempt <= kAttempts && !written; ++attempt) {
            if (attempt > 0)
                ++repeats;
            // Only a result of exactly 0 counts as written, whereas the M25P procedure accepts any
            // result that is not negative.
            written = at45_.ProgPage(static_cast<std::uint32_t>(at), data.data() + at, length) == 0;
        }
        if (!written)
            return fail(kStepAT45ProgPage, -600);
        counted += length;
        if (counted >= stepSize) {
            counted -= stepSize;
            progress->StepProgress(1);
            ui_.ProcessMessages();
            if (progress->CancelRequested())
                return fail(kStepCanceled, -650);
        }
    }
    // Ends early once the chip reports ready. Using up the reads is not a failure of its own; the
    // outcome then rests on the steps that follow.
    for (int read = 0; read < kAT45ReadyReadsAfterProgramming; ++read) {
        // The status is looked at only when the read succeeded, since a failed one may leave an
        // earlier value in it.
        if (at45_.GetStatReg(&status) == 0 && (status & kAT45StatusReady) != 0)
            break;
    }
    if (FinishFlashPrg(slot, control[1].Index, control[1].Bit, control[2].Bit, control[3].Bit) < 0)
        return fail(kStepFinishFlashPrg, -1000);
    int lastDone = 0;
    // The shorter pause limits this wait to about 2.5 seconds plus the time of the reads.
    if (const auto failed = WaitForDone(slot, control[4], false, progress, kAT45DonePause, &lastDone))
        return fail(failed->step, failed->code);
    return repeats;
}

// Closes the progress window only on success; after a failure the caller's fail does it, along
// with setting the error text.
std::optional<ModuleUpdate::StepFailure> ModuleUpdate::WaitForDone(std::uint8_t slot, const ControlEntry& done, bool logged,
    ProgressDialog* progress, std::chrono::milliseconds pause, int* lastRead)
{
    for (int read = 0; read < kDoneReads; ++read) {
        *lastRead = ReadDone(slot, done, logged);
        // Tested before the cancel request, so a processor that has already started counts as a
        // success even if the user has just cancelled.
        if (*lastRead == 1) {
            progress->CloseProgress();
            return std::nullopt;
        }
        progress->StepProgress(1);
        ui_.ProcessMessages();
        if (progress->CancelRequested())
            return StepFailure {kStepCanceled, -850};
        clock_.sleepFor(pause);
    }
    return StepFailure {kStepDoneNotSet, -900};
}

} // namespace moduleupdater
