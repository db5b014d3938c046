/*
 * Gives the update windows their compile-time constants; nothing here runs or holds state. The
 * texts are in English and are themselves what is passed to the translator. Confirmation texts
 * ending in One and Many are pairs: UpdateConfirmation.cpp takes the first for a count of exactly
 * 1 and formats the second with the count. Being inline, the constants can be included by several
 * source files and remain one definition each.
 */
#pragma once
// Texts, sizes and periods of the firmware update windows (remote and USB) and of their shared
// confirmation. Every text passes the translator before it is shown.
namespace monitor::forms {

// Remote update window.
inline constexpr const char* RemoteUpdateCaption = "Remote update ZanDrolix Head Stations";
inline constexpr int RemoteUpdateMinimumSize = 512;
// Milliseconds, so five ticks a second; the USB window's period is half as long.
inline constexpr int RemoteUpdateTickMs = 200;
inline constexpr const char* RemoteUpdateMessage =
    "Select the ZanDrolix you want to update the selected firmware package on:";
inline constexpr const char* SelectedFileLabel = "Selected update file:";
inline constexpr const char* FileVersionLabel = "Firmware version:";
inline constexpr const char* EasySelection = "Easy selection...";
inline constexpr const char* CloseCaption = "Close";
inline constexpr const char* ApplyToSelected = "Apply update to selected devices";
inline constexpr const char* ColumnDeviceName = "Device name";
inline constexpr const char* ColumnSerial = "Serial #";
inline constexpr const char* ColumnUrl = "URL (Monitor/Update port)";
inline constexpr const char* ColumnSwRevision = "Sw rev.";
inline constexpr const char* ColumnUpdateState = "Update state";
// Pixel widths in the order of the five column captions above, from device name (175) to update
// state (390), 925 in total. A column added or moved needs its width at the same position.
inline constexpr int ColumnWidths[] = {175, 60, 200, 100, 390};
inline constexpr const char* SelectAll = "Select all";
inline constexpr const char* SelectNone = "Select none";
inline constexpr const char* InvertSelection = "Invert selection";
inline constexpr const char* SelectSupported = "Select only supported devices";
inline constexpr const char* SelectUpdateRequired = "Select only supported devices that require an update";
inline constexpr const char* ShowAll = "Show all devices";
inline constexpr const char* ShowSupported = "Show only supported devices";
inline constexpr const char* ShowUpdateRequired = "Show only supported devices that require an update";
inline constexpr const char* NotSupportedUsbOnly = "Not supported: Update only via USB";
inline constexpr const char* NotConnected = "Not connected";
// Goes with PackageLacksRemoteUpdate(), which compares the package's version with the constant
// below.
inline constexpr const char* PackageWithoutRemoteUpdate =
    "This package contains firmware that does not support remote update. Updating devices with this firmware will "
    "disable remote update in the future.";
// Packages below this version carry firmware without the remote update.
inline constexpr const char* FirstRemoteUpdateVersion = "V1.302";
inline constexpr const char* CancelUpdatesQuestion =
    "It is not advised to cancel updates. Also when the update is sent to the Head Station it applies the update "
    "autonomously and cannot be cancelled. Are you sure you want to cancel the update?";

// The show filters of the remote update window (kept in the settings).
inline constexpr int ShowFilterAll = 0;
// The filter values are stored in the settings, so renumbering them would change the meaning of a
// choice saved earlier.
inline constexpr int ShowFilterSupported = 1;
inline constexpr int ShowFilterUpdateRequired = 2;

// Update confirmation.
inline constexpr const char* ConfirmCaption = "Firmware update confirmation";
inline constexpr const char* ConfirmCheck =
    "I confirm to have read and understand the above information and apply the update at my own risk. ";
inline constexpr const char* ConfirmButton = "Confirm";
inline constexpr const char* CancelCaption = "Cancel";
// Also the message of the USB confirmation, which is built with a fixed count of 1.
inline constexpr const char* ConfirmMessageOne = "You are about to update 1 Head Station:";
// %u takes the unsigned count. The placeholder has to survive translation, or the number is lost
// from the sentence.
inline constexpr const char* ConfirmMessageMany = "You are about to update %u Head Stations:";
inline constexpr const char* ConfirmRepeatingOne =
    "PROFIBUS repeating will stop on the ZanDrolix set during the update procedure.";
// No placeholder here: the plural wording alone carries the meaning, and the count passed along
// with it is not shown.
inline constexpr const char* ConfirmRepeatingMany =
    "PROFIBUS repeating will stop on the ZanDrolix sets during the update procedure.";
inline constexpr const char* ConfirmDataLossOne =
    "Firmware update can cause loss of data (logs, settings) on the Head Station.";
inline constexpr const char* ConfirmDataLossMany =
    "Firmware update can cause loss of data (logs, settings) on the Head Stations.";
inline constexpr const char* ConfirmPowerOne = "Do not power off the Head Station during the update procedure.";
inline constexpr const char* ConfirmPowerMany = "Do not power off the Head Stations during the update procedure.";
// Not a row of its own: it is appended to the power-off text after a single space, and only for
// the remote update. The USB confirmation leaves it out.
inline constexpr const char* ConfirmPowerFailureOne =
    "In case of a power failure during the update procedure, the Head Station may only be updatable via USB.";
inline constexpr const char* ConfirmPowerFailureMany =
    "In case of a power failure during the update procedure, the Head Stations may only be updatable via USB.";
// Shown only when at least one selected row has newer firmware, so a count of 0 never reaches this
// pair.
inline constexpr const char* ConfirmNewerOne =
    "1 Head Station has newer firmware compared to the selected package. Downgrade to old firmware is possible but "
    "not recommended.";
inline constexpr const char* ConfirmNewerMany =
    "%u Head Stations have newer firmware compared to the selected package. Downgrade to old firmware is possible "
    "but not recommended.";
inline constexpr const char* ConfirmSameOne =
    "1 Head Station has the same firmware compared to the selected package. An update will be performed, but "
    "functionality will not change.";
inline constexpr const char* ConfirmSameMany =
    "%u Head Stations have the same firmware compared to the selected package. An update will be performed, but "
    "functionality will not change.";
// The version is written out in this text and in its plural, not taken from
// FirstRemoteUpdateVersion. If that constant changes, both sentences and their translations have
// to change with it.
inline constexpr const char* ConfirmNotSupportedOne =
    "1 Head Station has firmware older than V1.302 and does not support remote update. Please update this one "
    "locally via USB.";
inline constexpr const char* ConfirmNotSupportedMany =
    "%u Head Stations have firmware older than V1.302 and do not support remote update. Please update those "
    "locally via USB.";

} // namespace monitor::forms

namespace monitor::forms {

// USB update window.
inline constexpr const char* UsbUpdateCaption = "USB update ZanDrolix Head Station";
// Milliseconds, so ten ticks a second.
inline constexpr int UsbUpdateTickMs = 100;
inline constexpr const char* UsbUpdateMessage =
    "Connect the ZanDrolix you want to update the selected firmware package on via USB:";
inline constexpr const char* ExplainSteps = "Steps to put the Head Station in firmware update mode:";
inline constexpr const char* Step1 =
    "1. Remove all power from the Head Station and Power modules. (also remove the USB cable if connected)";
// The doubled ampersand follows the mnemonic convention of user interface texts, where && stands
// for one visible &. A widget that does not interpret mnemonics shows both characters.
inline constexpr const char* Step2 =
    "2. While holding down the navigation button, re-apply the power. (The red SF && IOF leds should now blink)";
inline constexpr const char* Step3 =
    "3. Connect the mini-usb cable to the Head Station and to a USB port on the PC. (The green USB led should go on)";
inline constexpr const char* StatusCaption = "Status:";
inline constexpr const char* ApplyToConnected = "Apply update to connected device";
// Tells the user to leave the dialog open; the power warning for the restart afterwards is a
// separate set of texts below.
inline constexpr const char* WaitForUpdate = "Please wait for the update to finish before closing the dialog.";

// Restart warning.
inline constexpr const char* RestartWarningCaption = "Warning";
inline constexpr const char* RestartingText = "The Head Station is restarting to finalize the firmware update";
inline constexpr const char* KeepPowerText =
    "DO NOT remove the power until the rotating led animation on the Head Station is finished.";
// The duration is fixed wording, not computed from a timer or from the progress of the update.
inline constexpr const char* FinalizingText = "(Finalizing the update takes approximately 3 minutes)";

} // namespace monitor::forms
