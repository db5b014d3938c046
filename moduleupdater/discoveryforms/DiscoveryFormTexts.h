/*
 * Constants that the discovery window, its IP dialog and its about box put on screen, together
 * with the timing that drives a search. Texts with placeholders are plain char arrays, because the
 * formatter needs them to end in a zero byte; the string_views are converted to QString or copied
 * into a std::string first. Whoever formats a text must pass arguments that match its placeholders
 * in number, order and type. Several constants depend on each other or on loops in the window, so
 * they have to change together.
 */
#pragma once
// Texts, captions, periods and the feature version of the updater's discovery window.
#include <string_view>

namespace moduleupdater::discoverytexts {

// Takes a string, three unsigned numbers and a string, in that order; the numbers below give
// "V1.3.3".
inline constexpr char TitleFormat[] = "%s - V%u.%u.%u - %s";
inline constexpr char TitleName[] = "ZANdrolix Discovery Tool";
inline constexpr unsigned TitleMajor = 1, TitleMinor = 3, TitleBuild = 3;
inline constexpr char TitleProtocol[] = "VELDQUARN";

// RebuildRows writes a device's fields in this same order, so a new or moved column has to be
// changed there too. Counted from 0, the IP address is column 5.
inline constexpr std::string_view Columns[] = {"Station type", "Serial number", "Sw rev.", "Hw rev.", "MAC address",
    "IP address", "Uptime"};
// Pixel widths, matched to Columns by index.
inline constexpr int ColumnWidths[] = {200, 100, 60, 60, 120, 100, 100};
inline constexpr std::string_view StatusDone = "Done";
inline constexpr std::string_view StatusRefresh = "Refresh the view to display accessible stations";
inline constexpr std::string_view Ok = "OK";
inline constexpr std::string_view Cancel = "Cancel";

// Qt reads the ampersand as a mark for the next letter, which opens the menu together with Alt.
inline constexpr std::string_view MenuFile = "&File";
inline constexpr std::string_view MenuExit = "Exit";
inline constexpr std::string_view MenuAction = "&Action";
inline constexpr std::string_view Search = "Search";
inline constexpr std::string_view ChangeIp = "Change IP-Address";
inline constexpr std::string_view StartBrowser = "Start webbrowser";
inline constexpr std::string_view FlashLed = "Flash LED";
inline constexpr std::string_view MenuHelp = "&Help";
inline constexpr std::string_view About = "About";
inline constexpr std::string_view ToolChangeIp = "Change IP";
inline constexpr std::string_view ToolBrowse = "Browse";
inline constexpr std::string_view HintSearch = "Search for ZANdrolix devices";
inline constexpr std::string_view HintChangeIp = "Change the IP-address of the selected ZANdrolix device";
inline constexpr std::string_view HintBrowse = "Browse to the selected ZANdrolix device with the webbrowser";
inline constexpr std::string_view HintFlashLed = "Flash LEDS on the ZANdrolix device";

inline constexpr std::string_view ErrorCaption = "Error";
inline constexpr std::string_view ResponseCaption = "Response";
inline constexpr std::string_view SelectStation = "Please select a station.";
inline constexpr char LedNotSupported[] = "This function is only supported by devices with software version %s or higher!";
// Shown in the message above and also parsed by SoftwareRevisionValue: 1 x 4096 OR 244 = 4340. It
// must keep its V, its dot and a length of at most ten characters, or it reads as 0 and no
// revision counts as too old.
inline constexpr char LedMinimumRevision[] = "V1.244";
// Compared with the reported station type for exact equality, including case.
inline constexpr std::string_view LedLimitedStationType = "ZANdrolix Head Station Type 1";
inline constexpr std::string_view InvalidAddresses = "Please enter valid IP addresses. Settings not changed!";
inline constexpr std::string_view WebScheme = "http";
// The five strings are the device's message, the station type, the serial number, the old address
// and the new one.
inline constexpr char IpChangeNotification[] = "Notification: %s\n%s, Serial: %s:\nFrom %s to %s.";

// Searching: three requests 250 ms apart; the bar runs (3 x 250 + 1275) / 100 = 20 steps.
inline constexpr int SearchRequests = 3;
// Also the wait before the first request, as the timer first fires after a full interval: the
// requests go out at about 250, 500 and 750 ms.
inline constexpr int SearchIntervalMs = 250;
inline constexpr int BarIntervalMs = 100;
// Keeps the bar moving for more than a second after the last request.
inline constexpr int BarTailMs = 1275;
// How often received datagrams are taken from the socket's queue on the GUI thread.
inline constexpr int ReceiveIntervalMs = 50;

// The IP dialog.
inline constexpr std::string_view ChangeIpCaption = "Change IP address";
inline constexpr std::string_view StationTypeLabel = "Station type:";
inline constexpr std::string_view VendorLabel = "Vendor:";
inline constexpr std::string_view SerialLabel = "Serial #:";
inline constexpr std::string_view MacLabel = "MAC address:";
inline constexpr std::string_view IpLabel = "IP address:";
inline constexpr std::string_view NetmaskLabel = "Netmask:";
inline constexpr std::string_view GatewayLabel = "Gateway:";
inline constexpr std::string_view PasswordLabel = "Admin password:";
inline constexpr std::string_view PasswordWarning = "The password is sent unencrypted to every device on the network.";

// The about box.
inline constexpr std::string_view AboutCaption = "About";
// The about box makes one clickable label for each entry, so a further link needs no other change.
inline constexpr std::string_view AboutLinks[] = {"https://www.zandrolix.example/", "https://www.veldquarn.example/"};

} // namespace moduleupdater::discoverytexts

namespace moduleupdater::discoverytexts {
// A reply's address that is not a dotted IPv4 address is never handed to the browser.
inline constexpr char NotAnAddress[] = "The device's address \"%s\" is not a valid IP address.";
} // namespace moduleupdater::discoverytexts
