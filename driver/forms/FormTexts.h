/*
 * Holds the wording and numbers of the forms as compile-time constants, grouped in one namespace
 * per form, so the form code carries few literals of its own. The texts are views of string
 * literals and so stay valid for the whole run. Texts with %1 and %2 are templates that the forms
 * fill through QString::arg, so their markers must stay when the wording changes.
 */
#pragma once
// Texts, colours, limits and timer periods of the driver's forms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quandrix::forms {

// Colours as 0xRRGGBB.
namespace colour {
// Red, yellow and lime are the indicator's colours in DescribeConnection: no connection,
// connecting and connected.
inline constexpr std::uint32_t Red = 0xFF0000;
inline constexpr std::uint32_t Yellow = 0xFFFF00;
inline constexpr std::uint32_t Lime = 0x00FF00;
// The filter box's background while its filter is empty.
inline constexpr std::uint32_t White = 0xFFFFFF;
// The filter box while a filter is in force.
inline constexpr std::uint32_t FilterActive = 0x80FF80;
} // namespace colour

namespace mainform {
inline constexpr std::string_view StatusGroup = "Connection status";
inline constexpr std::string_view StatusLabel = "Status:";
inline constexpr std::string_view AddressLabel = "IP-Address:";
inline constexpr std::string_view PortLabel = "Port number:";
inline constexpr std::string_view Connecting = "Connecting...";
inline constexpr std::string_view Connected = "Connected";
inline constexpr std::string_view NotConnected = "Not connected";
// Stands in place of both the address and the port while there is no connection.
inline constexpr std::string_view NoAddress = "(not connected)";
inline constexpr std::string_view ShutdownButton = "Shut down";
inline constexpr std::string_view HideButton = "Hide";
inline constexpr std::string_view BrowseButton = "Browse to website";
inline constexpr std::string_view MenuShutdown = "Shutdown";
inline constexpr std::string_view MenuHide = "Hide";
inline constexpr std::string_view MenuShow = "Show";
inline constexpr std::string_view ConfirmShutdown = "Are you sure you want shutdown the ZANdrolix QVM driver?";
// Periods are in milliseconds: 200 gives five ticks a second, 100 gives ten.
inline constexpr int StatusPeriodMs = 200;
inline constexpr int ExecutePeriodMs = 100;
} // namespace mainform

namespace pipetest {
inline constexpr std::string_view Caption = "QVM Pipe test form";
// The backslashes are doubled for C++ only; the name itself begins with two backslashes, a dot and
// one backslash.
inline constexpr std::string_view Client1PipeName = "\\\\.\\pipe\\QVM_TRACE_SERVER_interface3";
inline constexpr std::string_view Client2PipeName = "\\\\.\\pipe\\QVM_TRACE_SERVER";
inline constexpr std::string_view DefaultCommand = "GetQVMVersion";
// A text, unlike the number PeriodicDefaultMs below, and with another value (2000 against 2500).
inline constexpr std::string_view DefaultPeriod = "2000";
// The size is part of the type: a 32nd entry does not compile until the 31 is raised, while
// removing an entry without lowering it leaves an empty text at the end. The order matters too,
// since SelectedPreset is a position in this list.
inline constexpr std::array<std::string_view, 31> Presets = {
    "GetQVMVersion",
    "GetInterfaceList",
    "SetInterface \"Location1\"",
    "InitCore",
    "Connect",
    "Disconnect",
    "C2Initiate 100,32",
    "C2ReadReq 0,0,8,240",
    "C2WriteReq 0,1,67,32,0x3030303030303030303030303030303030303030303030303030303030303030",
    "C2Abort 0,0,0",
    "CheckBusPrm",
    "AutoDetectBusPrms ",
    "AbortAutoDetectBusPrms",
    "Show \"QVM config\"",
    "Show \"Advanced diag\"",
    "GetLiveList",
    "ScanSlave 80,\"advanced\"",
    "Debug SavePrms",
    "GetPrm DefBusPrm.12000000.TSlot",
    "GetPrm BusPrm.MinTsdr.Val",
    "GetPrm BusPrm.MaxTsdr.Val",
    "GetPrm BusPrm.TQuiet.Val",
    "GetPrm BusPrm.MinTsdr.Stat",
    "GetPrm BusPrm.MaxTsdr.Stat",
    "GetPrm BusPrm.TQuiet.Stat",
    "SetPrm BusPrm.MinTsdr.Val,11",
    "SetPrm BusPrm.MinTsdr.Val,150",
    "SetPrm BusPrm.MaxTsdr.Val,11",
    "SetPrm BusPrm.MaxTsdr.Val,150",
    "SetPrm BusPrm.Tquiet.Val,11",
    "SetPrm BusPrm.Tquiet.Val,150",
};
// Counted from 0, so 1 is "GetInterfaceList"; putting an entry before it changes which command is
// meant.
inline constexpr std::size_t SelectedPreset = 1;
// The preset box is at least this many characters wide.
inline constexpr int PresetMinimumCharacters = 24;
// PipeTransaction puts these marks before the texts it logs, so the command InitCore is logged as
// ">> InitCore".
inline constexpr std::string_view Sent = ">> ";
inline constexpr std::string_view Received = "<< ";
inline constexpr std::string_view SaveFilter = "Text file (*.txt)";
inline constexpr std::string_view SaveExtension = "txt";
inline constexpr std::uint32_t OpenWaitMs = 2000;
// A transaction waits about a second for its answer.
inline constexpr std::uint32_t TransactionWaitMs = 1000;
// PipeTransaction uses this for its write whatever wait its caller gives, as that one covers the
// answer alone. With TransactionWaitMs for the answer the two waits add up to 2000 ms.
inline constexpr std::uint32_t WriteWaitMs = 1000;
inline constexpr int WatchPeriodMs = 500;
inline constexpr int PeriodicDefaultMs = 2500;
inline constexpr int DiagnosticPeriodMs = 500;
inline constexpr int ServerLinesPerClient = 10;
inline constexpr int DiagnosticLinesPerTick = 11;
inline constexpr int MaxShownLines = 10000;
// The form's left edge stands this far left of the desktop's right edge.
inline constexpr int RightEdgeOverlap = 20;
} // namespace pipetest

namespace masterstatus {
inline constexpr std::string_view Heading = "Putting master online:";
inline constexpr std::string_view StateDesign = "(Current state)";
// Four ticks a second.
inline constexpr int PeriodMs = 250;
// Status texts are at most this long (the status queue's slot).
inline constexpr std::size_t MaxStatusText = 256;
} // namespace masterstatus

namespace debugform {
inline constexpr std::string_view Caption = "ZANdrolix QVM Driver Debug";
// The viewer's filter box offers these in this order. The empty first entry means no filter, and
// since RememberFilter finds it there, leaving the box empty adds no second blank entry.
inline constexpr std::array<std::string_view, 5> FilterItems = {"", "Req-", "Req+", "C2WriteReq", "C2ReadReq"};
inline constexpr std::string_view FilterHint = "(use * as wildcard in the filter)";
inline constexpr std::string_view StickToBottom = "Stick to bottom:";
inline constexpr std::string_view FreezeScreen = "Freeze screen:";
inline constexpr std::string_view SaveToFile = "Save directly to file";
inline constexpr std::string_view ClearLog = "Clear log";
inline constexpr std::string_view SaveLog = "Save log";
inline constexpr std::string_view ClearFilter = "Clear filter";
inline constexpr std::string_view SaveFiltered = "Save filtered log";
inline constexpr std::string_view ShowPipeTest = "Show Pipe test window";
inline constexpr std::string_view LoadLog = "Load log";
inline constexpr std::string_view AdditionalInfo = "Additional debug info";
inline constexpr std::string_view LogCleared = "Log cleared by user.";
// The total fills %1 and the displayed count %2, as in "Total/Displayed lines: 500/12".
inline constexpr std::string_view LineCounts = "Total/Displayed lines: %1/%2";
inline constexpr std::string_view SaveFilter = "Log files (*.log)";
// Qt's file dialog takes ";;" as the separator between filters, so loading offers two choices
// where saving offers one.
inline constexpr std::string_view LoadFilter = "Log files (*.log);;All files (*)";
// A saved log the desktop could not open: its path, then the opener's reason.
inline constexpr std::string_view DocumentNotOpened = "The file %1 could not be opened: %2";
// A whole log (saved, or the start of "Save directly to file") that could not be written: the system's
// reason.
inline constexpr std::string_view NotWritten = "The file could not be written (%1).";
// For a file that "Save directly to file" could not start with. ShowFileError puts the path before
// it, so the text does not name the file.
inline constexpr std::string_view NotCreated = "The file could not be created (%1).";
// "Save directly to file" stopped because the file took no more lines: the system's reason.
inline constexpr std::string_view AutoSaveStopped =
    "The file could not be written (%1); saving directly to it has stopped.";
// Without a dot, as the save dialog takes it for its default suffix: a typed name "run" becomes
// "run.log".
inline constexpr std::string_view LogExtension = "log";
// These three are the kinds handed to LogFileName when the save dialog proposes a name.
inline constexpr std::string_view Complete = "complete";
inline constexpr std::string_view Filtered = "filtered";
inline constexpr std::string_view AutoSave = "AutoSave";
inline constexpr std::size_t MaxLines = 10000;
// Ten ticks a second, each of which takes new lines, flushes the book and refreshes the list while
// the viewer is visible.
inline constexpr int PeriodMs = 100;
} // namespace debugform

namespace adddebug {
inline constexpr std::string_view Caption = "Additional debug info";
inline constexpr std::string_view ConnectionsLabel = "Currently active DP-V1 connections:";
inline constexpr std::string_view RequestsLabel = "Currently active DP-V1 requests:";
// RefreshLists fills the cells by position, so the order here must match the order of the values
// there: the first is cref, the eighth timeLastRequest. A new column needs a new value in the same
// place.
inline constexpr std::array<std::string_view, 8> ConnectionColumns = {
    "CRef", "UserRef", "Address", "MaxSize", "Read req.", "Write req.", "Time initiated", "Time last req."};
// Tied in the same way to the request rows of RefreshLists, from job to time.
inline constexpr std::array<std::string_view, 7> RequestColumns = {
    "Job", "CRef", "Address", "Slot", "Index", "Length", "Time"};
// Shared by the buttons under both lists.
inline constexpr std::string_view ClearButton = "Clear";
} // namespace adddebug

} // namespace quandrix::forms
