#pragma once
// The texts, sizes and timings of the discovery window and its dialogs. Texts are the translator's
// keys: every one passes through it before it is shown.
#include <chrono>

namespace discovery::texts {

inline constexpr char kToolName[] = "ZanDrolix Discovery Tool";
inline constexpr char kTitleFormat[] = "%s - V%u.%u.%u";
// The version in the window title: the library's and the stand-alone tool's.
inline constexpr unsigned kLibraryVersion[3] = { 1, 4, 6 };
inline constexpr unsigned kToolVersion[3] = { 1, 4, 5 };

// Columns of the device list, their least widths (0: the default) and the widest text a cell is
// expected to hold; a column is as wide as its caption and that text.
struct Column {
    const char* caption;
    int width;
    const char* sample;
};
inline constexpr Column kDeviceColumns[] = {
    { "Station type", 180, "ZanDrolix Head Station Type 1" },
    { "Device name", 140, "" },
    { "Serial #", 60, "HS-0000000" },
    { "Sw rev.", 60, "V8.888" },
    { "Hw rev.", 60, "HW 88" },
    { "MAC address", 120, "DD:DD:DD:DD:DD:DD" },
    { "IP address", 140, "255.255.255.255:65535" },
    { "IP Netmask", 100, "255.255.255.255" },
    { "DHCP", 0, "" },
    { "Uptime", 120, "888d 88:88:88" },
};
inline constexpr char kIpColumnFormat[] = "%s:%u";
inline constexpr char kDhcpOff[] = "No";
inline constexpr char kDhcpOn[] = "Yes";
inline constexpr char kDhcpUnknown[] = "?";

inline constexpr char kStatusDone[] = "Done";
inline constexpr char kStatusHint[] = "Refresh the view to display accessible stations";
inline constexpr char kDevicesFound[] = "%u devices found.";
inline constexpr int kStatusPanel0Width = 100;
inline constexpr int kStatusPanel1Width = 205;
inline constexpr int kMinimumWidth = 460;

// Menus, tool bar and hints.
inline constexpr char kMenuFile[] = "File";
inline constexpr char kMenuAction[] = "Action";
inline constexpr char kMenuHelp[] = "Help";
inline constexpr char kClear[] = "Clear";
inline constexpr char kExit[] = "Exit";
inline constexpr char kSearch[] = "Search";
inline constexpr char kChangeIp[] = "Change IP-Address";
inline constexpr char kChangeName[] = "Change device name";
inline constexpr char kBrowse[] = "Start webbrowser";
inline constexpr char kFlashLed[] = "Flash LED";
inline constexpr char kLocalIpInformation[] = "Local IP information";
inline constexpr char kAbout[] = "About";
inline constexpr char kToolSearch[] = "Search";
inline constexpr char kToolChangeIp[] = "Change IP";
inline constexpr char kToolChangeName[] = "Change name";
inline constexpr char kToolBrowse[] = "Browse";
inline constexpr char kToolIdentify[] = "Identify";
inline constexpr char kHintSearch[] = "Search for ZANdrolix devices";
inline constexpr char kHintChangeIp[] = "Change the IP-address of the selected ZANdrolix device";
inline constexpr char kHintChangeName[] = "Change the Device name of the selected ZANdrolix device";
inline constexpr char kHintBrowse[] = "Browse to the selected ZANdrolix device with the webbrowser";
inline constexpr char kHintFlashLed[] = "Flash LEDS on the ZANdrolix device";
inline constexpr char kOk[] = "OK";
inline constexpr char kCancel[] = "Cancel";

// Message boxes.
inline constexpr char kTitleError[] = "Error";
inline constexpr char kTitleResponse[] = "Response";
inline constexpr char kTitleWarning[] = "Warning";
inline constexpr char kNoUdp[] = "Unable to communicate over UDP-port.";
inline constexpr char kTooOld[] = "This function is only supported by devices with software version %s or higher!";
inline constexpr char kInvalidAddresses[] = "Please enter valid IP addresses. Settings not changed!";
inline constexpr char kSelectStation[] = "Please select a station.";
inline constexpr char kNotInRange[] = "The IP address of this device is not in the same range as your local ethernet "
                                      "devices, this may cause the device to be unreachable. Do you want to continue?";
// A device that reports no dotted IPv4 address has no web page that can be opened safely.
inline constexpr char kNoValidAddress[] = "The device did not report a valid IP address.";
inline constexpr char kWebPageFormat[] = "http://%s:%u/";
// A page the desktop could not open: the page, then the opener's message.
inline constexpr char kPageNotOpened[] = "The web page %s could not be opened: %s";

// The search progress bar: a sign of activity for about 1.3 s.
inline constexpr int kSearchDurationMs = 1275;
inline constexpr std::chrono::milliseconds kProgressInterval { 100 };
inline constexpr std::chrono::milliseconds kDrainInterval { 100 };

// The device settings dialogs.
inline constexpr char kChangeIpCaption[] = "Change IP-Address";
inline constexpr char kChangeNameCaption[] = "Change device name";
inline constexpr char kLabelStationType[] = "Station type:";
inline constexpr char kLabelVendor[] = "Vendor:";
inline constexpr char kLabelSerial[] = "Serial #:";
inline constexpr char kLabelMac[] = "MAC address:";
inline constexpr char kLabelIp[] = "IP address:";
inline constexpr char kLabelNetmask[] = "Netmask:";
inline constexpr char kLabelGateway[] = "Gateway:";
inline constexpr char kLabelDhcp[] = "Use DHCP:";
inline constexpr char kLabelPassword[] = "Admin password:";
inline constexpr char kLabelDeviceName[] = "Device name:";
inline constexpr char kFindFreeIp[] = "<- Find free IP";
// The devices read the password from a broadcast that every host of the network receives.
inline constexpr char kPasswordNotice[] = "The password is sent unencrypted to every host of the local network.";

// The free-address search.
inline constexpr char kSearchFreeIpCaption[] = "Search for free IP address";
inline constexpr char kScanRange[] = "Scan range:";
inline constexpr char kScanNetwork[] = "Scan network";
inline constexpr char kStopScan[] = "Stop scan";
inline constexpr char kFreeAddressesColumn[] = "Free IP addresses";
inline constexpr int kFreeAddressesColumnWidth = 240;
inline constexpr char kInvalidScanRange[] = "Invalid scan range.";
inline constexpr char kScanDone[] = "Done, %u free IP addresses found.";
inline constexpr char kScanProgress[] = "%u free IP addresses found (%1.2f%% done)";
inline constexpr std::chrono::milliseconds kScanTimerInterval { 250 };

// The local adapter information.
inline constexpr char kLocalIpInfoCaption[] = "Local IP address information";
inline constexpr char kAdapterLine[] = "%u, %s";
inline constexpr char kAdapterGuid[] = "Adapter GUID: %s";
inline constexpr char kAdapterMac[] = "MAC address: %s";
inline constexpr char kAdapterIp[] = "IP address: %s";
inline constexpr char kAdapterNetmask[] = "Netmask: %s";
inline constexpr char kAdapterActive[] = "Interface active";

// The about dialog.
inline constexpr char kAboutCaption[] = "About";
inline constexpr char kAboutNotice[] = "Finds the ZANdrolix devices of the local network and changes their IP "
                                       "settings and names.";
inline constexpr char kMakerLinkText[] = "www.veldquarn.com";
inline constexpr char kMakerSite[] = "https://www.veldquarn.com/";
inline constexpr char kFamilyLinkText[] = "www.zandrolix.com";
inline constexpr char kFamilySite[] = "https://www.zandrolix.com/";

} // namespace discovery::texts
