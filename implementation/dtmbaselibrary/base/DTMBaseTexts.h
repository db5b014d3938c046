#pragma once
// Fixed texts of the DTM base: trace messages, locations, documents and names it uses.
namespace DTMBaseTexts {

// Source files named in the locations of the traces.
inline constexpr const char* BaseFile = "DTMBase";
inline constexpr const char* ImplFile = "DTMBaseImpl";

// The framework satellite server: its library, looked for in the system folder and beside the DTM.
inline constexpr const char* SatelliteLibrary = "dtmKORVANESatellite_01.so";
// The folder of the frame's shared libraries, the system folder the satellite is looked for in.
inline constexpr const char* SystemLibraryFolder = "/usr/lib/veldquarn";
// The message of the 534 raised when the channel dictionary cannot be created.
inline constexpr const char* ChannelDictionaryName = "CChannelDictionary";

inline constexpr const char* DefaultLanguage = "1033";

inline constexpr const char* UnknownFdtVersion = "Unknown Fdt Version, fall back to 1.2";
inline constexpr const char* RunningIn = "Running in ";
inline constexpr const char* InitializeImbalance = "Imbalance between Initialize and Terminate detected!";
inline constexpr const char* FrameReferenceImbalance =
    "Imbalance between GetDTMForSystemTag and ReleaseDTMForSystemTag detected!";

// Status fragments sent to the user-interface controls with notification id 1.
inline constexpr long StatusNotificationId = 1;
inline constexpr const char* DataSetStateFragment = "<DTMInfo dataSetState='";
inline constexpr const char* CommunicatingFragment = "<DTMInfo isCommunicating='";
inline constexpr const char* PrivateDialogFragment = "<DTMInfo isPrivateDialogEnabled='";
inline constexpr const char* ModifiedInDeviceFragment = "<DTMInfo modifiedInDevice='";
inline constexpr const char* FragmentEnd = "' />";
inline constexpr const char* StateSeparator = " [State:";
inline constexpr const char* StateEnd = "]";
// The interval of the published activity pulses, in ms.
inline constexpr unsigned int PulseInterval = 100;

// Container services.
inline constexpr const char* CloseControlFailed = "IFdtActiveX::CloseActiveXControlRequest failed!";
inline constexpr const char* DataSetLocked = "DataSet was successfully locked";
inline constexpr const char* CannotLock = "Cannot lock DTM dataset";
inline constexpr const char* DataSetUnlocked = "DataSet was successfully unlocked";
inline constexpr const char* UnlockFailed = "UnlockDataSet failed!";
inline constexpr const char* SystemTagNotFound = "SystemTag not found!";
inline constexpr const char* ReleaseDtmFailed = "ReleaseDTMForSystemTag failed!";
inline constexpr const char* RequiredProtocols = "Required protocols of the child DTM";
inline constexpr const char* NoTopology = "Container application does not suppoert IFdtTopology";
inline constexpr const char* GetChildNodesFailed = "IFdtContainer::GetChildNodes failed!";
inline constexpr const char* UserDialogFailed = "UserDialog failed!";
// The life-cycle bodies.
inline constexpr const char* DeviceTypeRefused = "Device type was not accepted!";
inline constexpr const char* ZombieState = "DTM is in zombie state";
// The failing call when the DTM's library cannot be kept loaded for the release thread.
inline constexpr const char* PinModule = "::dlopen(RTLD_NODELETE)";
inline constexpr const char* TopologyInterface = "IFdtTopology";
inline constexpr const char* GetChildrenFailed = "IFdtTopology::GetChildren hr=";
inline constexpr const char* DeleteChildFailed = "IFdtTopology::DeleteChild hr=";
inline constexpr const char* CreateChildFailed = "IFdtTopology::CreateChild hr=";
inline constexpr const char* ParameterPath = "FDT";
inline constexpr const char* SystemTagQuery = "//DtmSystemTag/@systemTag";
inline constexpr const char* BusCategoryQuery = "//fdt:BusCategory/@busCategory";

// Notifications.
inline constexpr const char* SaveRequestNotAccepted = "SaveRequest was not accepted!";
inline constexpr const char* StartTransactionFailed = "OnStartTransaction failed!";
inline constexpr const char* EndTransactionFailed = "OnEndTransaction failed!";
inline constexpr const char* ScanResponseFailed = "OnScanResponse failed!";
inline constexpr const char* TopologyScanNamespace = "x-schema:DTMTopologyScanSchema.xml";
// The TopologyScan document an FDT 1.2 frame gets for a scan result it cannot take (204 characters).
inline constexpr const char* EmptyTopologyScan =
    "<?xml version='1.0'?>\t\t\t\t\t\t\t\t<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
    "xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    ">\t\t\t\t\t\t\t\t</TopologyScan>";
// The view control of the frame's private extension, and the notification id it gets.
inline constexpr const char* ExtensionViewProgId = "DTMVantriselUI.VantriselView";
inline constexpr long ExtensionNotificationId = 3;

} // namespace DTMBaseTexts
