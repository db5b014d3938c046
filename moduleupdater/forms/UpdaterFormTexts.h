/*
 * Gathers the wording, format patterns and size limits of the forms as compile-time constants, so
 * that they can be changed without touching the form code. Plain texts are string views; patterns
 * with printf placeholders are char arrays, because formatting needs a terminated string. The
 * placeholders of a pattern fix the number, order and types of the arguments its caller passes, so
 * both have to change together. Some constants also depend on each other, such as the column
 * arrays and the limits that are repeated in words.
 */
#pragma once
// The module updater's own texts, captions and limits, as its users see them.
#include <cstdint>
#include <string_view>

namespace moduleupdater::texts {

// Main form.
inline constexpr std::string_view DesignCaption = "ZANdrolix Module Updater";
// Takes a name and two unsigned numbers; with the constants below, the caption ends in V1.16.
inline constexpr char CaptionFormat[] = "%s module update tool V%u.%u";
inline constexpr char CaptionMaker[] = "ZanDrolix";
inline constexpr unsigned VersionMajor = 1;
inline constexpr unsigned VersionMinor = 16;
inline constexpr std::string_view DefaultAddress = "192.168.1.254";
inline constexpr std::string_view DesignAddress = "192.168.8.238";
inline constexpr int FormWidth = 830;

inline constexpr std::string_view ConnectButton = "Connect to Head Station";
inline constexpr std::string_view AddressLabel = "IP Address:";
inline constexpr std::string_view SearchNetwork = "Search network";
inline constexpr std::string_view DisconnectButton = "Disconnect";
inline constexpr std::string_view UpdateModuleButton = "Update Module";
inline constexpr std::string_view RefreshListButton = "Refresh List";
inline constexpr std::string_view ModuleListLabel = "Module list: (only the first 10 modules are displayed)";
inline constexpr std::string_view NoVersion = "-";
inline constexpr std::string_view ClearLogButton = "Clear Log";
inline constexpr std::string_view GetHeadVerButton = "Get HeadStation Version";
inline constexpr std::string_view GetModInfButton = "Get Module Info";
// The titles, widths and samples are parallel arrays: entry i of each describes column i. Each
// array takes its size from its own list, so a column added to one has to be added to the other
// two by hand.
inline constexpr std::string_view ColumnTitles[] = {"Module", "Vendor", "Product Name", "HW Version", "Ser.Nr.",
    "Firmware Version(s)"};
// The widths add up to 799, which leaves 31 of FormWidth for whatever else shares the row.
inline constexpr int ColumnWidths[] = {45, 104, 230, 72, 44, 304};
// The widest texts the grid's cells are expected to hold: a column is at least as wide as its
// heading and its sample.
inline constexpr std::string_view ColumnSamples[] = {"10", "ZANdrolix", "Empty or unsupported", "V255.255", "888888",
    "V88.88.88 //V88.88.88 "};

// Command line.
inline constexpr std::string_view TestComplete = "TestComplete";
inline constexpr std::string_view SpecificHost = "SpecificHost";

// Connect sequence.
inline constexpr std::string_view NoAddress = "No IP Address entered";
inline constexpr std::string_view ErrorCaption = "Error";
inline constexpr std::string_view TryingToConnect = "Please wait, trying to connect";
inline constexpr std::string_view ConnectionErrorCaption = "Connection error";
// The compiler joins the adjacent literals into one text. The port number is only wording here and
// has to be kept in step with the port the connection really uses.
inline constexpr std::string_view ConnectionFailed =
    "The connection has failed. Possible causes:\n\n - Incorrect/Invalid IP Address\n - The PC is maybe not on the "
    "same subnet as the Head Station.\n - A firewall could be blocking the connection (port 38889 must not be "
    "blocked).\n - An ethernet cabling problem.";
// The leading tag is part of the log text: cred opens the failure lines, cgreen the others.
inline constexpr char LogConnectError[] = "<cred>Connect ERROR: %d";
inline constexpr std::string_view RetrievingVersion = "Retrieving Head Station version";
inline constexpr std::string_view VersionError = "Error retrieving Head Station version";
inline constexpr char LogGetHeadVerError[] = "<cred>GetHeadVer ERROR";
inline constexpr char LogLoginNotRequired[] = "<cgreen>Login NOT required";
inline constexpr char LogLoginRequired[] = "<cgreen>Login required";
inline constexpr char LogLoginError[] = "<cred>Login ERROR: %d";
inline constexpr char LogLoginWithoutPassword[] = "<cgreen>Login without passwd OK";
inline constexpr char LogWrongPassword[] = "<cred>Wrong password ERROR";
inline constexpr char LogLoginWithPassword[] = "<cgreen>Login with admin passwd OK";
inline constexpr std::string_view RetrievingBackplane = "Retrieving backplane information";
inline constexpr std::string_view InternalErrorM25 = "Internal error (M25)";
inline constexpr std::string_view InternalErrorAT45 = "Internal error (AT45)";
inline constexpr char LogM25PInitError[] = "<cred>M25P_Init ERROR: %d";
inline constexpr char LogAT45InitError[] = "<cred>AT45_Init ERROR: %d";
inline constexpr char LogConnectOk[] = "<cgreen>Connect OK";
inline constexpr std::string_view RetrievingModules = "Retrieving module information";
inline constexpr std::string_view UpdatingModuleList = "Please wait, updating module list";
inline constexpr std::string_view ModuleInfoError = "Error retrieving module information";
inline constexpr std::string_view NoModules = "No modules found";

inline constexpr char LogDisconnectError[] = "<cred>Disconnect ERROR: %d";
inline constexpr char LogDisconnectOk[] = "<cgreen>Disconnect OK";
inline constexpr char LogVersion[] = "<cgreen>Version: %u.%u";
inline constexpr char VersionLabel[] = "V%u.%u";
inline constexpr char LogGetModInfError[] = "<cred>GetModInf ERROR";

// Module grid.
inline constexpr char HardwareVersion[] = "V%u.%u";
// Pads with zeros to six places, so 42 becomes 000042; a longer number is not cut.
inline constexpr char SerialNumber[] = "%06i";
// The trailing blank belongs to the pattern: two versions put together with VersionJoin read
// "V1.2.3 //V1.4.0 ", the shape the last column sample allows for.
inline constexpr char FirmwareVersion[] = "V%d.%d.%d ";
inline constexpr std::string_view VersionJoin = "//";
inline constexpr std::string_view EmptySlot = "Empty or unsupported";
// The module list label states this number in words, so a change here needs a change there too.
inline constexpr int GridSlots = 10;
// The main form declares its module array with a literal 32, which has to stay equal to this
// value.
inline constexpr int ModuleRecords = 32;

// Update.
inline constexpr std::string_view OpenFileError = "Unable to open file";
// Takes two ints; with LoginMajor and LoginMinor the sentence ends in "version 2.269".
inline constexpr char NeedsNewerHeadStation[] =
    "Updating of this module not possible with this Head Station version, use at least version %d.%d";
// The version the refusal names; the login rule itself is NeedsLogin's.
inline constexpr int LoginMajor = 2;
// The minor part is a whole number, not a decimal fraction: 2.269 is later than 2.30.
inline constexpr int LoginMinor = 269;
inline constexpr char UpdateError[] = "Update ERROR: %s";
inline constexpr char UpdateOk[] = "Update OK in %u seconds (%d)";
inline constexpr std::size_t UpdateErrorTextSize = 200;
inline constexpr std::string_view PackageDialogTitle = "Open module package";
// Qt's file dialog syntax: two semicolons separate the choices, and the patterns stand in
// parentheses.
inline constexpr std::string_view PackageFilter = "Module packages (*.pkg);;All files (*)";

// The log of the main form.
inline constexpr std::size_t PrintLogLimit = 3000;

// The updater's log window (the driver's viewer in the updater's variant).
inline constexpr std::string_view LogFilePrefix = "ZD-Module-updater_";

// Status dialog.
inline constexpr std::string_view WaitCaption = "Process status info";
inline constexpr std::string_view WaitButton = "Ok";
inline constexpr int WaitTimerMs = 100;
inline constexpr int WaitRepaintMs = 25;
inline constexpr std::size_t WaitTextSize = 200;

// Progress dialog.
inline constexpr std::string_view ProgressDesignText = "100.0%";
// Matches what ProgressFormat gives for position 0, so the label does not change shape at the
// first step.
inline constexpr std::string_view ProgressStart = "0.0%";
// The arguments are whole percent and tenths; the doubled sign prints a single percent sign.
inline constexpr char ProgressFormat[] = "%d.%d%%";
// The ampersand makes the next letter the button's keyboard shortcut, here Alt+C, and is not shown
// itself.
inline constexpr std::string_view CancelButton = "&Cancel";
inline constexpr std::string_view ReallyCancel = "Do you really want to cancel?";
inline constexpr std::string_view WarningCaption = "Warning";

// Password dialog.
inline constexpr std::string_view PasswordCaption = "Password";
inline constexpr std::string_view PasswordLabel = "Enter ZANdrolix password:";
inline constexpr std::string_view PasswordOk = "&Ok";
// Used both as the edit field's maximum length and as the cut when the password is read, so the
// two cannot drift apart.
inline constexpr int PasswordLength = 16;

} // namespace moduleupdater::texts
