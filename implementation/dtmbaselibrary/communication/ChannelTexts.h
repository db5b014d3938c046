#pragma once
// Fixed texts of the DTM's channel: its document templates, the selections of the channel parameter
// document, repository keys, the protocol and child selections and its log texts.

namespace ChannelTexts {

// The channel parameter document as a new channel holds it ("\t" are tab characters).
inline constexpr const char* ParameterTemplate =
    "<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t<fdt:VersionInformation name='' />\t"
    "</FDTChannelType>\t<FDTBasicChannel fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID'/></FDT>";

// The supported-protocols document before the first protocol is added.
inline constexpr const char* ProtocolsTemplate =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories></fdt:BusCategories></FDT>";

// The answer of the function-block data: an empty fail-safe data document.
inline constexpr const char* EmptyFailSafeData =
    "<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>";

// Values of the channel parameter document.
inline constexpr const char* IdXPath = "/FDT/*/@fdt:id";
inline constexpr const char* TagXPath = "/FDT/*/@fdt:tag";
inline constexpr const char* ProtectionXPath = "/FDT/*/@protectedByChannelAssignment";
inline constexpr const char* FrameApplicationTagXPath = "//@frameApplicationTag";

// Repository keys: KeyPrefix + channel id + KeySeparator + name.
inline constexpr const char* KeyPrefix = "ChannelProperty::";
inline constexpr const char* KeySeparator = "::";
inline constexpr const char* TagKey = "tag";
inline constexpr const char* ProtectionKey = "protectedByChannelAssignment";
inline constexpr const char* FrameApplicationTagKey = "frameApplicationTag";
inline constexpr const char* Protected = "1";
inline constexpr const char* NotProtected = "0";

// The supported-protocols document.
inline constexpr const char* BusCategoriesQuery = "//fdt:BusCategories";
inline constexpr const char* BusCategoryQuery = "//fdt:BusCategory";
inline constexpr const char* BusCategoryAttributeQuery = "//@busCategory";
inline constexpr const char* BusCategoryElement = "fdt:BusCategory";
inline constexpr const char* CommunicationTypeEntryElement = "fdt:CommunicationTypeEntry";
inline constexpr const char* BusCategoryAttribute = "busCategory";
inline constexpr const char* BusCategoryNameAttribute = "busCategoryName";
inline constexpr const char* CommunicationTypeAttribute = "communicationType";

// A child DTM's parameter document.
inline constexpr const char* ChildBusCategoriesQuery = "//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory";
inline constexpr const char* CommunicationTypeEntryQuery = "./fdt:CommunicationTypeEntry";
inline constexpr const char* Self = ".";

// A device callback answer that means "no parameters for this protocol" (compared ignoring case).
inline constexpr const char* Unsupported = "UNSUPPORTED";

// Source file of the channel's locations.
inline constexpr const char* File = "Channel";

// Warnings.
inline constexpr const char* ChannelIdAlreadySet = "Channel ID ignored. Already set!";
inline constexpr const char* ProtocolNotAdded =
    "Protocol is not supported. Did you forget to call AddSupportedProtocol()?";

} // namespace ChannelTexts
