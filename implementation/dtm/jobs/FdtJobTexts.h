#pragma once
// Texts of the FDT-facing device jobs (connect, disconnect, data exchange, scan, live list): their
// components and source-file names, trace lines, connection property names, the fixed documents
// and the DTM status notification.
#include <cstddef>
#include <cstdint>

namespace FdtJobTexts {

// ---- Connection properties the connect job stores and the later jobs read back.
inline constexpr char PropertyBusAddress[] = "busAddress";
inline constexpr char PropertyApi[] = "api";

// ---- DP-V1 error codes of the responses (written as six upper-case hexadecimal digits).
inline constexpr std::uint32_t ErrorRefused = 9;
inline constexpr std::uint32_t ErrorTimedOut = 7;

// ---- Connect and disconnect jobs.
inline constexpr char ConnectComponent[] = "JobConnect";
inline constexpr char ConnectFile[] = "JobConnect";
inline constexpr char ConnectCreated[] = "--> Created CJobConnect";
inline constexpr char ConnectDeleted[] = "--> Deleted CJobConnect";
inline constexpr char ConnectTimedOut[] = "--> CJobConnect timed out!";
inline constexpr char DisconnectComponent[] = "JobDisconnect";
inline constexpr char DisconnectFile[] = "JobDisconnect";

// ---- Data-exchange job (communication channel).
inline constexpr char DataExchangeComponent[] = "JobDataExchange";
inline constexpr char DataExchangeFile[] = "JobDataExchange";
inline constexpr char DataExchangeCreated[] = "--> Created CJobDataExchange";
inline constexpr char DataExchangeDeleted[] = "--> Deleted CJobDataExchange";
inline constexpr char InitializeBegin[] = "Initialize - Begin";
inline constexpr char InitializeEnd[] = "Initialize - End";
inline constexpr char ExchangeExecuteBegin[] = "CJobDataExchange::Execute - Begin";
inline constexpr char ExchangeExecuteEnd[] = "CJobDataExchange::Execute - End";
inline constexpr char NoConnection[] = "No connection found for FDT communication reference";
inline constexpr char DoExecuteBegin[] = "Execute - Begin";
inline constexpr char AddRefForCollector[] = "AddRef - Indicate new reference onto this job";
inline constexpr char PutIntoCollector[] = "Job put into JobCollector";
inline constexpr char SuccessWithDataBegin[] = "ExecutionSuccessful- Begin";
inline constexpr char SuccessBegin[] = "ExecutionSuccessful - Begin";
inline constexpr char NotSuccessfulBegin[] = "ExecutionNotSuccessful - Begin";
inline constexpr char DataExchangeTimedOut[] = "CJobDataExchange timed out!";
inline constexpr char WriteRequestQuery[] = "//FDT/WriteRequest";
inline constexpr char ReadRequestQuery[] = "//FDT/ReadRequest";
inline constexpr char HexPrefix[] = "0x";
// Every read asks for the longest DP-V1 record.
inline constexpr std::uint32_t ReadLength = 254;

// ---- FDT scan job and its result documents.
inline constexpr char ScanCategory[] = "JobScan";
inline constexpr char ScanFile[] = "JobScan";
inline constexpr char ScanningDevices[] = "Scanning Devices...";
inline constexpr char ScanCanceled[] = "Scan canceled";
inline constexpr char ScanningCanceled[] = "Scanning canceled";
inline constexpr char ScanFinished[] = "Scan finished";
inline constexpr char ScanningFailed[] = "Scanning failed!";
inline constexpr char ScanFdt12[] = "Performing scanning according to FDT 1.2.";
inline constexpr char ScanFdt121[] = "Performing scanning according to FDT 1.2.1.";
inline constexpr char ScanRangeRefused[] = "Scan range outside the station addresses 0 to 127.";
inline constexpr char ScanAnswerFailed[] = "A scan answer could not be used; the scan ends.";
inline constexpr char ScanResultNotLoaded[] =
    "The scan result does not load (are its schemas installed?); the stations found are left out.";
// FDT communication errors of a failed scan: "unknownError" and "timeout".
inline constexpr long CommunicationUnknownError = 10;
inline constexpr long CommunicationTimeout = 7;

inline constexpr char EmptyTopologyScan[] =
    "<?xml version='1.0'?><TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
    "xmlns:fdtprofidevice='x-schema:DTMProfibusDeviceSchema.xml' "
    "xmlns:dtminfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' />";
inline constexpr char EmptyScanIdentificationsHead[] =
    "<?xml version='1.0' ?><FDT xmlns='x-schema:FDTProfibusScanIdentSchema.xml' "
    "xmlns:profibusident='x-schema:FDTProfibusIdentSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>      <ScanIdentifications fdt:busCategory='";
inline constexpr char ProfibusBusCategory[] = "036D1499-387B-11D4-86E1-00E0987270B9";
inline constexpr char EmptyScanIdentificationsTail[] = "' resultState='final' /></FDT>";

inline constexpr char TopologyScanQuery[] = "//TopologyScan";
inline constexpr char ScanIdentificationsQuery[] = "//ScanIdentifications";
inline constexpr char ProfibusDeviceNamespace[] = "x-schema:DTMProfibusDeviceSchema.xml";
inline constexpr char ProfibusDeviceElement[] = "fdtprofidevice:ProfibusDevice";
inline constexpr char DeviceBusAddress[] = "busAddress";
inline constexpr char DeviceTypeId[] = "fdt:deviceTypeId";
inline constexpr char ScanIdentNamespace[] = "x-schema:FDTProfibusScanIdentSchema.xml";
inline constexpr char StationPa[] = "ScanIdentification_PA";
inline constexpr char StationDp[] = "ScanIdentification_DP";
inline constexpr char ProtocolDp[] = "protocol_DP";
inline constexpr char ProtocolPa[] = "protocol_PA";
// The tag a station shows: at most this many characters of the tag read.
inline constexpr unsigned int IdTagLength = 16;

// ---- Live-list scan job and its grid.
inline constexpr char LiveListCategory[] = "JobScanLiveList";
inline constexpr char LiveListFile[] = "JobScanLiveList";
inline constexpr char AddressLabelKey[] = "SLAVE_LIST_ADDRESS_LABEL";
inline constexpr char Communicating[] = "<DTMStatusChanged isCommunicating='1'/>";
inline constexpr char NotCommunicating[] = "<DTMStatusChanged isCommunicating='0'/>";
inline constexpr char EmptyGrid[] = "<GridLayout />";
inline constexpr char IdentNrColumn[] = "IdentNr";
inline constexpr char TagSeparator[] = "_";
// The DTM's status notification; the scan's own are in implementation/dtm/typelib/DeviceNotifications.h.
inline constexpr std::int32_t NotifyStatus = 1;
// Rows are written only for fewer addresses than this.
inline constexpr std::size_t GridRowLimit = 255;
// Column width per character of the column's name and of its longest cell.
inline constexpr std::size_t NameCharacterWidth = 10;
inline constexpr std::size_t CellCharacterWidth = 7;

} // namespace FdtJobTexts
