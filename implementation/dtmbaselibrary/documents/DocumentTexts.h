/*
 * Holds the namespace URIs, XPath selections and attribute names shared by code that handles user
 * information, device lists and bus information. Elements are matched by namespace, so a URI here
 * must agree character for character with the one declared in a document.
 */
#pragma once
// Namespaces, selections and fixed texts of the FDT documents the DTM reads and writes.
namespace doctexts {

// Namespaces
inline constexpr const char* kDatatypesNamespace = "urn:schemas-microsoft-com:datatypes";
// CreateElement puts new elements into this namespace; kProtocolsHead binds the same URI to the
// prefix fdt.
inline constexpr const char* kFdtNamespace = "x-schema:FDTDataTypesSchema.xml";
inline constexpr const char* kApplicationIdNamespace = "x-schema:FDTApplicationIdSchema.xml";
inline constexpr const char* kProfibusIdentNamespace = "x-schema:FDTProfibusIdentSchema.xml";
inline constexpr const char* kParameterNamespace = "x-schema:DTMParameterSchema.xml";
inline constexpr const char* kUserInformationNamespace = "x-schema:FDTUserInformationSchema.xml";
inline constexpr const char* kDeviceListNamespace = "x-schema:DTMDeviceListSchema.xml";
inline constexpr const char* kProtocolsNamespace = "x-schema:DTMProtocolsSchema.xml";

// User information
inline constexpr const char* kUserLevelHolders = "//*[@userLevel]";
inline constexpr const char* kUserLevelAttribute = "userLevel";

// Device list
inline constexpr const char* kDeviceListPrefix = "devList";
// The union accepts devices without a namespace as well as those in the namespace bound to
// devList; that prefix must be registered for selection first.
inline constexpr const char* kDeviceListEntries = "/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device";
inline constexpr const char* kDeviceBusAddresses = ".//BusAddress|.//devList:BusAddress";
inline constexpr const char* kSystemTagAttribute = "fdt:systemTag";
inline constexpr const char* kBusAddressAttribute = "fdt:busAddress";
// Selects the context node itself.
inline constexpr const char* kSelf = ".";

// Bus information
inline constexpr const char* kBusInformationElement = "BusInformation";
inline constexpr const char* kBusInformationSelection = "//BusInformation";
inline constexpr const char* kFdtDeclaration = "xmlns:fdt";
inline constexpr const char* kReadAccessAttribute = "fdt:readAccess";
inline constexpr const char* kWriteAccessAttribute = "fdt:writeAccess";

} // namespace doctexts
