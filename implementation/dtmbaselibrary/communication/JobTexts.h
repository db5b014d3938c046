#pragma once
// Fixed texts of the job model: documents, selections, source-file names of locations, the
// interface id the caller's events are kept under.

namespace JobTexts {

// The failure answer of a topology scan without a scan mode.
inline constexpr const char* EmptyTopologyScan =
    "<?xml version='1.0' ?><TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'/>";

// The parent document of an extended connect answer; the four version attributes are filled in.
inline constexpr const char* ParentVersionTemplate =
    "<?xml version='1.0'?>\t\t\t\t <FDT xmlns='x-schema:FDTConnectResponseSchema.xml'\t\t\t\t "
    "xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'\t\t\t\t xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\t\t\t\t "
    "xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>\t\t\t\t <ParentVersion>\t\t\t\t "
    "<dtmInfo:FDTVersion major='0' minor='0' release='0' build='0' />\t\t\t\t </ParentVersion>\t\t\t\t </FDT>";
inline constexpr const char* ParentVersionNode = "//dtmInfo:FDTVersion";

// Scan request selections.
inline constexpr const char* BusCategoryQuery = "//@fdt:busCategory";
inline constexpr const char* ScanModeQuery = "//@scanMode";
inline constexpr const char* AddressRangeQuery = "//BusAddressRange";
inline constexpr const char* AddressBeginQuery = "./@busAddressBegin";
inline constexpr const char* AddressEndQuery = "./@busAddressEnd";

// The communication reference of an abort request, and its second spelling.
inline constexpr const char* CommunicationReferenceQuery = "//@communicationReference";
inline constexpr const char* PrefixedCommunicationReferenceQuery = "//@fftypes:communicationReference";

// Source files the locations of the job bases and the handler name.
inline constexpr const char* ScanFile = "JobScanBase";
inline constexpr const char* ConnectFile = "JobConnectBase";
inline constexpr const char* TransactionFile = "JobTransactionBase";
inline constexpr const char* DisconnectFile = "JobDisconnectBase";
inline constexpr const char* HandlerFile = "JobHandlerBase";
inline constexpr const char* ConnectionListFile = "ConnectionList";

} // namespace JobTexts
