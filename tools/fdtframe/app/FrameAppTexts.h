#pragma once
// The frame program's fixed texts: the DTM's ProgID, its system tag, the documents it hands the DTM,
// the controls it opens and the names of the files it installs.

namespace fdtframe::app {

inline constexpr const char16_t* DtmProgId = u"Osmarel.DTMCore.1";
inline constexpr const char16_t* SystemTag = u"Osmarel/1";

// DP-V1 through the DTM's channel: the protocol and the request documents (their values appended
// by the caller, the attribute values are numbers or hex digits only).
inline constexpr const char16_t* ProfibusDpV1Protocol = u"036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr const char* Dpv1Namespace = "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\"";
inline constexpr const char* DataTypesNamespace = " xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"";
inline constexpr const char* NoError = "000000";

// The device type the frame's catalogue offers for the DTM (InitNew of a new project).
inline constexpr const char16_t* DeviceType =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='42' deviceTypeId='7' "
    u"dtmDevTypeID='Osmarel' dtmDevTypeIDVersion='1'>"
    u"<fdt:VersionInformation name='ZANdrolix PROFIBUS DP/V1 Communication' vendor='VELDQUARN' version='1.0' "
    u"date='2026-01-01'/></fdt:DtmDeviceType></FDT>";
// The frame's user: a planning engineer may edit and go online.
inline constexpr const char16_t* UserInformation =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='planningEngineer' "
    u"userName='frame'/></FDT>";
// The frame's operation phase, the document the functions are asked for with.
inline constexpr const char16_t* OperationPhaseDocument =
    u"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='engineering'/></FDT>";

// The FDTFunctionCall document of a function of the menu: the id goes between the two halves.
inline constexpr const char* FunctionCallStart =
    "<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall func:functionId='";
inline constexpr const char* FunctionCallEnd = "' ops:operationPhase='engineering'/></FDT>";

// The installation folder's layout, as the DTM library looks for its files beside itself.
inline constexpr const char* LibraryFile = "libOsmarel.so";
inline constexpr const char* SettingsFile = "Config/libOsmarel.config";
inline constexpr const char* DriverConfigFile = "Driver.cfg";

// The driver host's settings key and the driver's server name the frame program writes.
inline constexpr const char* HostKey = "SOFTWARE\\VELDQUARN\\QVM";
inline constexpr const char* ServerName = "fdtframe";

// The channel scan: without a request document the DTM scans every address of its scan range and
// answers a topology document (each slave's bus address and device type, its ident number). The
// frame waits this long for the answer.
inline constexpr int ScanAnswerSeconds = 60;
// A slave found by a scan becomes a child below the DTM's channel (its path: the DTM's system tag
// and a slash, the channel names no id of its own): a plain child DTM of the frame (no device DTM
// for the slave's device type is installed) whose parameter document gives its tag, its name, its
// protocol (the channel accepts only a child that requires its protocol) and its bus address.
inline constexpr const char16_t* ChildChannelPath = u"Osmarel/1/";
inline constexpr const char* ChildSystemTagPrefix = "Osmarel/1/slave-";
inline constexpr const char* ChildDocumentStart =
    "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmDeviceType><fdt:BusCategories>"
    "<fdt:BusCategory busCategory=\"036D1499-387B-11D4-86E1-00E0987270B9\">"
    "<fdt:CommunicationTypeEntry communicationType=\"required\"/></fdt:BusCategory></fdt:BusCategories>"
    "</fdt:DtmDeviceType><DtmDevice fdt:tag=\"";
// ...tag, then the name, then the bus address.
inline constexpr const char* ChildDocumentName = "\"><fdt:VersionInformation name=\"";
inline constexpr const char* ChildDocumentAddress =
    "\" version=\"1.0\" vendor=\"fdtframe-app\"/><BusInformation><MasterSlaveBus busAddress=\"";
inline constexpr const char* ChildDocumentEnd = "\"/></BusInformation></DtmDevice></FDT>";
inline constexpr const char* DeviceListStart =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMDeviceListSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DeviceList>";
inline constexpr const char* DeviceListEnd = "</DeviceList></FDT>";

// The object name of the box that shows a message of the DTM.
inline constexpr const char* MessageBoxName = "dtmMessage";

// The live list runs in the DTM's live-list control; the frame waits this long for its end.
inline constexpr const char* LiveListControl = "OsmarelCorvisel.UICtrl";
inline constexpr int LiveListSeconds = 60;

} // namespace fdtframe::app
