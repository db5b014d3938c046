/*
 * Collects the texts, format strings and layout numbers in one place; the format strings are tied
 * to their callers by the number, order and types of their arguments.
 */
#pragma once
// The fixed English texts of the USB updater, and its window geometry.
namespace ulvaster {

inline constexpr const char* kApplicationTitle = "Head Station update tool";
inline constexpr const char* kVendorName = "ZanDrolix";
// Both version numbers are unsigned because the caption format prints them with %u.
inline constexpr unsigned kToolVersionMajor = 1;
inline constexpr unsigned kToolVersionMinor = 9;
// Takes the vendor name, then the major and minor version; a change of the placeholders must be
// matched in the TInstructionForm constructor.
inline constexpr const char* kInstructionCaption = "%s Head Station update tool V%u.%u";
inline constexpr const char* kProductionSuffix = " (Production tool)";
// The demo program compares its second argument with its own copy of this text, so a change here
// has to be made there as well.
inline constexpr const char* kProductionArgument = "/production";

inline constexpr const char* kStatusDetecting = "<detecting>";
inline constexpr const char* kStatusBusy = "...";
// This and the next two texts cover the results of the count in the instruction window: zero or an
// error, two or more, and exactly one.
inline constexpr const char* kNoHeadStation = "No Head Station connected, or not in firmware update mode.";
inline constexpr const char* kTooManyHeadStations = "Too many Head Stations connected. Please only connect one.";
inline constexpr const char* kHeadStationReady = "OK: Head Station connected and in firmware update mode.";

inline constexpr const char* kSelectPackage = "Select a Head Station package";
// Qt's filter syntax: two semicolons separate the entries, and the patterns stand in the
// parentheses. The first entry is the one preselected, so packages are listed before all files.
inline constexpr const char* kPackageFilter = "Head Station package files (*.pkg);;All files (*)";
inline constexpr const char* kNoPackageSelected = "No package selected";
inline constexpr const char* kSearching = "Search for Head Stations";
inline constexpr const char* kSearchError = "SearchForDevices ERROR";
inline constexpr const char* kNoneFoundStatus = "No Head Station found";
// The line break is part of the text and splits the message into two lines.
inline constexpr const char* kNoneFoundMessage =
    "No Head Stations found, attach the Head Station which is in\nthe bootloader state via USB to the PC and try again...";
inline constexpr const char* kMoreFoundStatus = "More then 1 Head Station found";
inline constexpr const char* kMoreFoundMessage =
    "More then one Head Station found, attach only 1 Head Station by USB to the PC and try again...";
inline constexpr const char* kConnecting = "Connect to Head Station";
inline constexpr const char* kConnectFailed = "Unable to connect to the Head Station";
inline constexpr const char* kCopying = "Copy application and package to Head Station";
inline constexpr const char* kCopyFailed = "Unable to copy package to Head Station";
inline constexpr const char* kStartFailedStatus = "Unable to start Head Station";
inline constexpr const char* kStartFailedMessage = "Start Head Station error.";
inline constexpr const char* kRestartingMessage =
    "Head Station is restarting...\nDon't remove the power until the led animation is finished!\n(this takes approx 3 minutes)";

inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kFileStructureError = "File Structure ERROR";
// The placeholder here and in the next text takes one signed int, so negative codes print with
// their sign.
inline constexpr const char* kApplicationError = "Application update error (%i)";
inline constexpr const char* kPackageError = "Package update error (%i)";
inline constexpr const char* kUpdatingApplication = "Updating application...";
inline constexpr const char* kUpdatingPackage = "Updating package...";
// Expects four unsigned values in exactly this order: major version, minor version, number of
// files, total size. Swapped arguments would still compile and print under the wrong label.
inline constexpr const char* kPackageOk = "Updating package OK: MajVer=%u, MinVer=%u, AmountOfFiles=%u, TotalSize=%u";

// The restart warning closes itself after this many seconds.
inline constexpr int kRestartWarningSeconds = 240;
// Where the progress window stands relative to the (hidden) main form.
inline constexpr int kProgressOffsetX = 20;
// Negative moves the window up, since screen coordinates grow downwards: its top edge lies 75
// pixels above that of the main form.
inline constexpr int kProgressOffsetY = -75;

} // namespace ulvaster
