/*
 * Constants for the parameter document: a starting document, selections that find its parts, names
 * for its elements and attributes, and the texts of the channel-mode bits. Selections with the fdt
 * prefix need that prefix to be known to the document they are run on.
 */
#pragma once
// Selections, names and fixed texts of the DTM parameter document.
namespace paramtexts {

// Starts as persistent and default with an empty tag. It has no fdt:modifiedInDevice, so
// kModifiedInDevice finds nothing until that attribute is added.
inline constexpr const char* kBuiltInTemplate =
    "<?xml version='1.0'?>\n"
    "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"\n"
    " fdt:storageState=\"persistent\" fdt:dataSetState=\"default\">\n"
    "<fdt:DtmDeviceType>\n"
    "</fdt:DtmDeviceType>\n"
    "<DtmDevice fdt:tag=\"\">\n"
    "</DtmDevice>\n"
    "</FDT>\n";

inline constexpr const char* kStorageState = "//FDT/@fdt:storageState";
inline constexpr const char* kDataSetState = "//FDT/@fdt:dataSetState";
inline constexpr const char* kModifiedInDevice = "//FDT/@fdt:modifiedInDevice";
inline constexpr const char* kModifiedInDeviceAttribute = "fdt:modifiedInDevice";
inline constexpr const char* kRoot = "//FDT";
inline constexpr const char* kDeviceType = "//fdt:DtmDeviceType";
inline constexpr const char* kTag = "//FDT/DtmDevice/@fdt:tag";
inline constexpr const char* kDtmDevice = "//DtmDevice";
inline constexpr const char* kChannelReferencesSelection = "//DtmDevice/fdt:ChannelReferences";
// Begins with a single slash, so it matches only from the document's root down this exact path,
// unlike the // selections around it.
inline constexpr const char* kExportedVariables = "/FDT/DtmDevice/ExportedVariables";
inline constexpr const char* kInternalTopology = "//InternalTopology";
// Left open after the quote: the id and "']" must follow, so CH1 gives
// //fdt:ChannelReference[@idref='CH1'].
inline constexpr const char* kChannelReferenceById = "//fdt:ChannelReference[@idref='";
inline constexpr const char* kBusCategoriesSelection = "//fdt:BusCategory";

inline constexpr const char* kChannelReferences = "fdt:ChannelReferences";
inline constexpr const char* kChannelReference = "fdt:ChannelReference";
inline constexpr const char* kChannelInformation = "fdt:ChannelInformation";
inline constexpr const char* kBusCategories = "fdt:BusCategories";
inline constexpr const char* kBusCategory = "fdt:BusCategory";
inline constexpr const char* kChannelModes = "fdt:ChannelModes";
inline constexpr const char* kChannelMode = "fdt:ChannelMode";
inline constexpr const char* kIdref = "idref";
// Has no prefix, unlike the constant of the same name in infotexts, so the two cannot be
// exchanged.
inline constexpr const char* kBusCategoryAttribute = "busCategory";
inline constexpr const char* kChannelModeAttribute = "channelMode";

inline constexpr const char* kTransient = "transient";
inline constexpr const char* kPersistent = "persistent";

// Channel-mode bits and their texts, in the order they are written.
struct ChannelModeText {
    long bit;
    const char* text;
};
// Each bit is a separate power of two, so one number can carry several modes: 5 is 1 + 4,
// communication and processValue. A new mode needs an unused bit, and its place in the table
// decides where its text is written.
inline constexpr ChannelModeText kChannelModeTexts[] = {
    {1, "communication"}, {2, "moduleSlot"}, {4, "processValue"}};

} // namespace paramtexts
