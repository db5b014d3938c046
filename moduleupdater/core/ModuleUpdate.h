#pragma once
// Reprogramming a module's secondary processor from an image block of a module package: the stored
// version is cleared, the processor is put into programming mode through the module's control bits,
// the serial flash is programmed through the head station, programming mode is released, DONE is
// awaited and the package's version is stored. One procedure per flash family.
//
// Runs on the GUI thread; the GUI stays responsive through the UiHooks at each progress step, and the
// progress dialog's cancel request is read at fixed checkpoints. Pauses go through the clock.
#include "moduleupdater/core/AT45Layer.h"
#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/core/M25PLayer.h"
#include "moduleupdater/core/ModuleInfo.h"
#include "moduleupdater/core/ModulePackage.h"
#include "moduleupdater/core/UpdaterUi.h"
#include "platform/win32/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace moduleupdater {

class ZDmain_IF;

class ModuleUpdate {
public:
    ModuleUpdate(M25PLayer& m25p, AT45Layer& at45, ProgressDialog& progress, UiHooks& ui, LogSink& log,
        win32::Clock& clock = win32::Clock::system());

    // >= 0: success, the number of repeated programming attempts; -1 unknown flash type (nothing was
    // changed on the module); -100 the version could not be cleared; -200 the procedure failed
    // (errorText names the step); -300 the new version could not be stored.
    int UpdateModule(ZDmain_IF* interface, std::uint8_t slot, const ImageBlock* block, unsigned processor,
        const ModuleInfo& info, std::string& errorText, bool flash = true);

    int UpdateModuleM25P(std::uint8_t slot, const ImageBlock* block, ProgressDialog* progress, ZDmain_IF* interface,
        std::string* errorText);
    int UpdateModuleAT45(std::uint8_t slot, const ImageBlock* block, ProgressDialog* progress, ZDmain_IF* interface,
        std::string* errorText);

    // 1 bit set, 0 bit clear, -100 read failed, -10 no interface.
    int ReadDone(std::uint8_t slot, const ControlEntry& done, bool logged);
    int SetProgB(std::uint8_t slot, const ControlEntry& progB, unsigned level);
    int PrepFlashPrg(std::uint8_t slot, std::uint8_t objectIndex, unsigned bitC);
    int FinishFlashPrg(std::uint8_t slot, std::uint8_t objectIndex, unsigned bitC, unsigned bitD, unsigned bitE);

private:
    // The arguments both chip procedures check (-2 to -5) and the progress window they open; 0 to go on.
    int BeginFlashUpdate(const ImageBlock* block, ProgressDialog* progress, ZDmain_IF* interface,
        std::string* errorText);
    int WriteControl(std::uint8_t slot, std::uint8_t objectIndex, std::uint8_t offset, std::uint8_t value);
    struct StepFailure {
        const char* step;
        int code;
    };
    // Reads the done bit up to 50 times, pause apart, stepping the progress, until it is set (the
    // progress is closed then) or the user cancels; nothing once it is set, else what failed.
    // *lastRead: the last ReadDone result.
    std::optional<StepFailure> WaitForDone(std::uint8_t slot, const ControlEntry& done, bool logged,
        ProgressDialog* progress, std::chrono::milliseconds pause, int* lastRead);

    M25PLayer& m25p_;
    AT45Layer& at45_;
    ProgressDialog& progress_;
    UiHooks& ui_;
    LogSink& log_;
    win32::Clock& clock_;
    ZDmain_IF* interface_ = nullptr;
};

} // namespace moduleupdater
