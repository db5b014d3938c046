/*
 * Compile-time constants that the window and settings code share, so that a text, key or size is
 * spelled in one place. Many strings are printf-style formats, where the order and type of the
 * placeholders bind the caller: %s takes a C string and %u an unsigned number. Others are names on
 * disk: the folder, file, section and key names serve both reading and writing, so changing one
 * cuts the program off from settings already stored. MakeSettingsPaths, MonitorSettings and
 * AddFlexWarning draw on them directly.
 */
#pragma once
// The monitor program's own texts, its name and version, and the sizes and periods of its windows.
// Texts pass the translator before they are shown unless a comment says otherwise.
#include <cstdint>

namespace monitor::forms {

// The shown name and version of the program.
inline constexpr const char* ProgramName = "Ferrovane";
// The three numbers are unsigned to match the %u placeholders of the formats below. HttpUserAgent
// is a separate literal and does not follow them.
inline constexpr unsigned VersionMajor = 1;
inline constexpr unsigned VersionMinor = 5;
inline constexpr unsigned VersionRevision = 0;
inline constexpr const char* MakerNotice = "(c) veldquarn automation";
// Takes the program name, the three version numbers and one more string, in that order.
inline constexpr const char* TitleFormat = "%s V%u.%u.%u - %s";
// With the name and version above this gives "Ferrovane V1.5.0".
inline constexpr const char* AboutVersionFormat = "%s V%u.%u.%u";
inline constexpr const char* MakerSite = "https://www.veldquarn.example/";
inline constexpr const char* ProductSite = "https://zandrolix.veldquarn.example/";
// The data server's client name the program polls with.
inline constexpr const char* HttpUserAgent = "Ferrovane/1.0";

// Command line and start-up.
inline constexpr const char* TrayArgument = "/tray";
// A name handed to InstanceLock becomes part of a file name, so it must not be empty or contain a
// slash.
inline constexpr const char* InstanceName = "__ZANDROLIX_FRV_INSTANCE_RUNNING__";
inline constexpr const char* MultipleInstances = "Multiple instances of the application are not allowed."; // not translated

// Settings folder and files.
inline constexpr const char* SettingsVendorFolder = "veldquarn";
inline constexpr const char* SettingsProgramFolder = "Ferrovane";
inline constexpr const char* SettingsFileName = "config.ini";
// A strftime pattern, filled with local time: a start at 14:05:07 ends the name in "_140507.ini".
// The result is 26 characters for a four-digit year and must stay below the 64-byte buffer in
// MakeSettingsPaths.
inline constexpr const char* AlternativeFileFormat = "config_%Y%m%d_%H%M%S.ini";
inline constexpr const char* LanguagePattern = "lang.*.dat";

// Timers (milliseconds).
inline constexpr int UpdateTickMs = 250;
// A quarter of the rate of UpdateTickMs: one tick a second instead of four.
inline constexpr int MinimizedTickMs = 1000;
inline constexpr int TranslatorTickMs = 1000;

// Main window.
inline constexpr int MainMinimumWidth = 937;
inline constexpr int MainMinimumHeight = 379;
// The device list's columns: least width and the widest text a cell is expected to hold; a column is
// as wide as its heading and that text.
struct ListColumn {
    int width;
    const char* sample;
};
// The first column has no sample, so its heading and the least width of 175 decide. The other
// samples stand for long values, such as the longest dotted IPv4 address with a five-digit port.
inline constexpr ListColumn ListColumns[] = {
    {175, ""}, {60, "HS-0000000"}, {60, "V8.888"}, {110, "888d 88:88:88"}, {200, "255.255.255.255 (port 65535)"}};
inline constexpr const char* ZeroCounterTime = "0 day(s), 00:00:00";
inline constexpr const char* NoPercentage = "N/A";
inline constexpr const char* TrafficLightHint = "FRV (Ferrovane)";
inline constexpr const char* ResetHint = "Reset FRV (Ferrovane)";
// The placeholder needs an unsigned number, the limit itself.
inline constexpr const char* MaxDevices = "Error: A maximum of %u ZanDrolix are allowed in this version.";
inline constexpr const char* AlreadyListed = "Error: The ZanDrolix '%s' already exists in the list.";
inline constexpr const char* UnableToAdd = "Error: Unable to add the ZanDrolix to the list.";
inline constexpr const char* SelectDevice = "Error: Please select a ZanDrolix from the list.";
inline constexpr const char* InvalidToModify = "Error: Invalid ZanDrolix, unable to modify it.";
inline constexpr const char* InvalidToRemove = "Error: Invalid ZanDrolix, unable to remove it.";
inline constexpr const char* InvalidToShow = "Error: Invalid ZanDrolix, unable to show it.";
// The same range that ReadDevices accepts: 1 and 65535 pass, 0 and 65536 do not.
inline constexpr const char* InvalidPort = "Error: Invalid port number, should be in range 1..65535.";
inline constexpr const char* OtherDeviceListed = "Error: The ZanDrolix already exists in the list.";
inline constexpr const char* UnableToModify = "Error: Unable to modify the ZanDrolix.";
// The inserted text stands on its own, with a blank line between it and the question.
inline constexpr const char* RemoveQuestion = "%s\n\nAre you sure you want to remove this ZanDrolix?";
inline constexpr const char* ClearAllQuestion = "Are you sure you want to clear all data of all configured ZanDrolix?";
inline constexpr const char* ResettingMeasurements = "Resetting the measurements";
inline constexpr const char* ClearAllData = "Clear all data";
inline constexpr const char* PackageUnusable = "Unable to use update package: %s";             // not translated
inline constexpr const char* ModuleUpdaterProgram = "Pellucar";
inline constexpr const char* ModuleUpdaterMissing =
    "Executable '%s' not found. Make sure it is in the same directory as this application."; // not translated
inline constexpr const char* ModuleUpdaterFailed = "Unable to start the ZanDrolix Submodule update tool."; // not translated
inline constexpr const char* ModuleUpdaterHostWord = "SpecificHost";
inline constexpr const char* InvalidHost = "Error: The address '%s' is no host name or IPv4 address.";
// Host first, then the port as an unsigned number; the port is spelled out even when it is 80.
inline constexpr const char* WebPageFormat = "http://%s:%u/";
// A page the desktop could not open: the page, then the opener's message.
inline constexpr const char* PageNotOpened = "Error: The web page '%s' could not be opened: %s";
inline constexpr const char* UpdatePackageTitle = "Please select the update package to apply";
// Has the form of a Qt name filter, where the part in brackets is the pattern that selects the
// files. A changed wording must keep the brackets and the pattern.
inline constexpr const char* UpdatePackageFilter = "Head station packages (*.pkg)";
inline constexpr const char* NotAvailable = "This function is not available in this version.";

// Operation log tags of the main window's actions.
inline constexpr const char* TagResetOpen = "<TFormMain::ButtonResetTrafficLightClick>";
inline constexpr const char* TagResetClose = "</TFormMain::ButtonResetTrafficLightClick>";
inline constexpr const char* TagClearAllOpen = "<TFormMain::Clearalldata1Click>";
inline constexpr const char* TagClearAllClose = "</TFormMain::Clearalldata1Click>";
inline constexpr const char* TagMaintenanceOpen = "<TFormMain::Maintenancemode1Click>";
inline constexpr const char* TagMaintenanceClose = "</TFormMain::Maintenancemode1Click>";
inline constexpr const char* RequestedDisable = "Requested command: MaintenanceModeDisable";
inline constexpr const char* RequestedEnable = "Requested command: MaintenanceModeEnable";
inline constexpr const char* RequestedCancelled = "Requested command: Cancelled";

// Settings.
inline constexpr const char* SectionLanguage = "Language";
inline constexpr const char* SectionOptions = "Options";
// WriteFile erases this whole section before filling it, so extra keys added to it by hand do not
// survive a save.
inline constexpr const char* SectionRemoteHosts = "RemoteHosts";
inline constexpr const char* KeyCurrentLanguage = "CurrentLanguage";
inline constexpr const char* KeyMinimizedStayOnTop = "MinimizedStayOnTop";
inline constexpr const char* KeyRefreshEnabled = "RefreshEnabled";
inline constexpr const char* KeyRefreshInterval = "RefreshInterval";
inline constexpr const char* KeyResponseTimeout = "ResponseTimeout";
inline constexpr const char* KeyLogToFile = "LogToFile";
inline constexpr const char* KeyIgnoreSyncs = "IgnoreSyncs";
inline constexpr const char* KeyEnableSound = "EnableSound";
inline constexpr const char* KeyRemoteUpdateShowState = "RemoteUpdateShowState";
// The number is the device's slot in the handler's table. Slot 7 uses Host7, Port7, User7, Pass7
// and IgnoreSysWarnings7, and the five keys together describe one device.
inline constexpr const char* KeyHost = "Host%u";
inline constexpr const char* KeyPort = "Port%u";
inline constexpr const char* KeyUser = "User%u";
inline constexpr const char* KeyPass = "Pass%u";
inline constexpr const char* KeyIgnoreSysWarnings = "IgnoreSysWarnings%u";
// Counted in char units, as std::string does: of a name of 200, the first 127 are kept.
inline constexpr std::size_t LanguageNameLimit = 127;
// Also what ReadOptions takes when the file has no language key.
inline constexpr const char* DefaultLanguage = "English";
inline constexpr const char* LanguageAfterRestart =
    "The new language will be activated after you have restarted the application.";
inline constexpr const char* SaveFailed =
    "An error occured during saving the settings.\nThe settings will be saved at an alternative location.\n"
    "Please check your manual how to use this file (Error code 2000).";
// Takes the alternative path first and then the reason.
inline constexpr const char* AlternativeSaveFailed =
    "Error: The settings could not be saved at the alternative location '%s' either: %s.\n"
    "The changes of this session are not saved.";

// Action result dialog.
inline constexpr const char* FailureSentence = "Failure while executing: %s.";
inline constexpr const char* SuccessSentence = "Successfully executed: %s.";
inline constexpr const char* ReasonSentence = "Reason: %s.";
inline constexpr const char* SeeDetails = "See details below for the reason.";
inline constexpr const char* Details = "Details";
// Filled with Details, this gives "Details >>" and the expanded form "Details <<".
inline constexpr const char* DetailsFolded = "%s >>";
inline constexpr const char* DetailsExpanded = "%s <<";

// Maintenance dialog.
inline constexpr const char* Cancelled = "Cancelled";
inline constexpr const char* DisableMaintenance = "Disable maintenance mode";
inline constexpr const char* EnableMaintenance = "Enable maintenance mode";
inline constexpr const char* MaintenanceSelect = "Select the ZanDrolix you want to enable/disable maintenance mode on:";
inline constexpr const char* MaintenanceAllNetworks =
    "Maintenance mode is enabled or disabled for all ZanDrolix networks at once.";
inline constexpr const char* MaintenanceWebInterface =
    "For individual maintenance mode network selection, go to the ZanDrolix web interface.";
inline constexpr const char* StateDisabled = "Disabled";
inline constexpr const char* StateEnabled = "Enabled";
inline constexpr const char* StateNotSupported = "Not supported";

// Details window.
inline constexpr const char* TagDetailsResetOpen = "<TFormDetails::ButtonResetClick>";
inline constexpr const char* TagDetailsResetClose = "</TFormDetails::ButtonResetClick>";
inline constexpr const char* TagDetailsDisableOpen = "<TFormDetails::ButtonMaintenanceDisableClick>";
inline constexpr const char* TagDetailsDisableClose = "</TFormDetails::ButtonMaintenanceDisableClick>";
inline constexpr const char* UnknownValue = "?";

// Warning panels.
inline constexpr const char* WarningLabel = "Warning:";
// Pixels between the label and its text, used when the caller passes a negative offset: a label 60
// wide puts the text at 76.
inline constexpr int WarningValueGap = 16;

} // namespace monitor::forms
