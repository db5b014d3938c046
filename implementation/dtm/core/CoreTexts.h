#pragma once
// Names, texts and numbers of the device core: the DTM's channel, its language keys, the items of
// GetItem and the ProgIDs of its user-interface controls.
#include <cstdint>

namespace coretexts {

// The DTM's one communication channel.
inline constexpr long ChannelProperties = 1; // communication channel
inline constexpr long ChannelJobHandlerArgument = 0;
inline constexpr const char* ChannelTag = "PROFIBUS DPV1";
inline constexpr const char* ProtocolId = "036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr const char* ProtocolName = "Profibus DP/V1";

// The parameter document of the frame may not carry exported variables.
inline constexpr const char* ExportedVariablesPath = "/FDT/DtmDevice/ExportedVariables";
inline constexpr const char* ExportedVariablesText =
    "This DTM does not export any variables. Therefore we do not accept any in IdtmParameter::SetParameters";

// Language keys.
inline constexpr const char* ErrorLoadingDTMInformation = "Error_Loading_DTMInformation";
inline constexpr const char* DeviceCategoryKey = "DEVICE_CATEGORY";
inline constexpr const char* TickerShutdownCommunicationThread = "TICKER_SHUTDOWN_COMMUNICATION_THREAD";

// Items of IDTMBaseServices::GetItem (compared exactly).
inline constexpr const char* ItemTag = "Tag";
inline constexpr const char* ItemCompanyLogoPath = "CompanyLogoPath";
inline constexpr const char* ItemDeviceImagePath = "DeviceImagePath";
inline constexpr const char* ItemDeviceCategory = "DeviceCategory";
inline constexpr const char* ItemAboutViewUrl = "ABOUT_VIEW_URL";
inline constexpr const char* ItemDTMName = "DTMName";
inline constexpr const char* ItemDTMVersion = "DTMVersion";
inline constexpr const char* ItemCopyright = "ELMQUISS_COPYRIGHT";
inline constexpr const char* CompanyImage = "company";
inline constexpr const char* DeviceImage = "device";
// The about page is addressed as the library folder, a backslash and the product page.
inline constexpr const char* AboutViewSeparator = "\\";
inline constexpr const char* DTMNameQuery = "//dtmInfo:DtmInfo/fdt:VersionInformation/@name";
inline constexpr const char* DTMVersionQuery = "//dtmInfo:DtmInfo/fdt:VersionInformation/@version";

// Locations of the device's errors.
inline constexpr const char* GetDTMInformationLocation = "CDTMCoreImpl::Callback_GetDTMInformation";

// The DTM's user-interface controls.
inline constexpr const char* Ardelune = "OsmarelArdelune.UICtrl";
inline constexpr const char* Bremiton = "OsmarelBremiton.UICtrl";
inline constexpr const char* Corvisel = "OsmarelCorvisel.UICtrl";
inline constexpr const char* Dantrevo = "OsmarelDantrevo.UICtrl";
inline constexpr const char* Elmquiss = "OsmarelElmquiss.UICtrl";

// The progress of the communication shutdown: a step every 500 ms, 10 percent each.
inline constexpr std::uint32_t ShutdownTickerIntervalMs = 500;
inline constexpr int ShutdownTickerPercentStep = 10;

// The DTM's functions (the frame's menu): ids, their label keys and the FDT application id of the
// bus-parameter configuration.
inline constexpr long FunctionConfiguration = 2;
inline constexpr long FunctionQvmConfiguration = 3;
inline constexpr long FunctionExtendedDiagnostic = 4;
inline constexpr long FunctionEditStationAddress = 5;
inline constexpr long FunctionLiveList = 6;
inline constexpr long FunctionSetStationAddress = 7;
inline constexpr long FunctionAbout = 8;
inline constexpr long FunctionOnlineHelp = 9;
inline constexpr long ApplicationIdConfiguration = 4; // "fdtConfiguration"
inline constexpr const char* LabelQvmConfiguration = "FUNCTION_QVM_CONFIGURATION";
inline constexpr const char* LabelExtendedDiagnostic = "FUNCTION_EXTENDED_DIAGNOSTIC";
inline constexpr const char* LabelEditStationAddress = "FUNCTION_EDIT_STATION_ADDRESS";
inline constexpr const char* LabelLiveList = "FUNCTION_LIVE_LIST";
inline constexpr const char* LabelSetStationAddress = "FUNCTION_SET_STATION_ADDRESS";
inline constexpr const char* LabelAbout = "FUNCTION_ABOUT";
inline constexpr const char* LabelOnlineHelp = "FUNCTION_ONLINEHELP";
// Availability modes of the framework's function entries.
inline constexpr long WithCommunication = 0;
inline constexpr long WithoutCommunication = 1;
inline constexpr long Always = 2;

// The Status element of one function in the functions document: the query is FunctionQuery, the id,
// FunctionQueryEnd.
inline constexpr const char* FunctionQuery = "//Function[@functionId='";
inline constexpr const char* FunctionQueryEnd = "']/Status";
inline constexpr const char* StatusHidden = "hidden";
inline constexpr const char* StatusEnabled = "enabled";

// The print document's title and the name of its variables section (language keys).
inline constexpr const char* PrintTitle = "PRINT_TITLE";
inline constexpr const char* PrintCaptionOfVariables = "PRINT_CAPTION_OF_VARIABLES";

// The online help: what is logged when a topic is refused or the help cannot be opened.
inline constexpr const char* HelpTopicRefused = "Refused help topic (a parent folder, an absolute path or a scheme)";
inline constexpr const char* HelpOpenFailed = "The help could not be opened";
// What the user is shown when the help does not open (language keys): the page ({0}) no language's
// help holds, and the page ({0}) the desktop's opener failed to open with its message ({1}).
inline constexpr const char* HelpPageMissing = "HELP_PAGE_MISSING";
inline constexpr const char* HelpOpenerFailed = "HELP_OPEN_FAILED";
inline constexpr const char* HelpDialogTitle = "DTM";
inline constexpr long HelpDialogExclamation = 0;

} // namespace coretexts
