#pragma once
// Names, texts and numbers of the device core: the DTM's channel, its language keys, the items of
// GetItem, the ProgIDs of its user-interface controls and the DTM states it moves between.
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
inline constexpr std::uint16_t ExportedVariablesError = 512;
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

// DTM states.
inline constexpr long StateUp = 0;
inline constexpr long StateRunning = 4;
inline constexpr long StateConfigured = 5;
inline constexpr long StateGoingOffline = 6;
inline constexpr long StateOnline = 7;
inline constexpr long StateGoingOnline = 8;
inline constexpr long StateCommunicationSet = 10;

// The progress of the communication shutdown: a step every 500 ms, 10 percent each.
inline constexpr std::uint32_t ShutdownTickerIntervalMs = 500;
inline constexpr int ShutdownTickerPercentStep = 10;

} // namespace coretexts
