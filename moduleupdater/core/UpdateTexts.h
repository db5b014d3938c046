/*
 * Supplies the fixed wording with which an update names its outcome or the step it stopped at,
 * together with one numeric result. General outcomes come first, then the steps for M25P flash,
 * those for AT45 flash and finally the version write. The strings are shown to the user, so
 * changing one changes visible text.
 */
#pragma once
// Step names of the module update procedures, as the user sees them after "Update ERROR: ".
namespace moduleupdater {

inline constexpr char kStepNoError[] = "No error";
inline constexpr char kStepCanceled[] = "Canceled by user";
inline constexpr char kStepDoneNotCleared[] = "DONE not cleared";
inline constexpr char kStepDoneNotSet[] = "DONE not set";
inline constexpr char kStepUnknownFlashMem[] = "Unkown flash mem";
inline constexpr char kStepImageTooLarge[] = "Image too large";
inline constexpr char kStepUnknownFlashType[] = "Unknown flash type";

inline constexpr char kStepM25PSetModSet[] = "M25P_SetModSet";
inline constexpr char kStepSetProgb[] = "Set Progb";
inline constexpr char kStepM25PDisWp[] = "M25P_DisWp";
inline constexpr char kStepM25PSectorErase[] = "M25P_SectorErase";
inline constexpr char kStepM25PProgPage[] = "M25P_ProgPage";
inline constexpr char kStepClearProgb[] = "Clear Progb";

inline constexpr char kStepAT45SetModSet[] = "AT45_SetModSet";
inline constexpr char kStepPrepFlashPrg[] = "PrepFlashPrg";
inline constexpr char kStepInitNotOk[] = "Init not ok";
inline constexpr char kStepAT45GetStatReg[] = "AT45_GetStatReg";
inline constexpr char kStepAT45PageSize[] = "AT45_GetStatReg PAGE SIZE";
inline constexpr char kStepAT45Protect[] = "AT45_GetStatReg PROTECT";
inline constexpr char kStepAT45Ready[] = "AT45_GetStatReg RDY";
inline constexpr char kStepAT45ProgPage[] = "AT45_ProgPage";
inline constexpr char kStepFinishFlashPrg[] = "FinishFlashPrg";

inline constexpr char kStepSetVersionZero[] = "SetModuleVer to V0.0.0";
// Unlike the plain texts around it, this is a printf format and needs three int arguments: 1, 2
// and 3 give "SetModuleVer to V1.2.3".
inline constexpr char kStepSetVersionFormat[] = "SetModuleVer to V%d.%d.%d";

// A caption for the progress dialog, not a step name.
inline constexpr char kProgressCaption[] = "Updating Module";

// Results of the procedures' steps.
inline constexpr int kResultImageTooLarge = -350;

} // namespace moduleupdater
