/*
 * Supplies the XPath selections, element and attribute names and literal fragments with which
 * CDeviceType finds, reads and changes its element. A selection picks a node below the element,
 * while a plain name goes to the call that creates an element or sets an attribute. Many names
 * occur twice, once alone and once spelled out inside a selection, so both places have to change
 * together, or entries that were written are no longer found.
 */
#pragma once
// Names, selections and fixed texts of the fdt:DtmDeviceType element and of the protocols document
// made from it.
namespace devicetypetexts {

// The leading "//" searches from the document root at any depth, unlike the ".//" selections
// below, which stay inside the element.
inline constexpr const char* kDeviceTypeSelection = "//fdt:DtmDeviceType";

// Attributes of the element itself.
inline constexpr const char* kManufacturerId = "manufacturerId";
inline constexpr const char* kDeviceTypeId = "deviceTypeId";
inline constexpr const char* kSubDeviceType = "subDeviceType";
inline constexpr const char* kDeviceTypeInformation = "deviceTypeInformation";
inline constexpr const char* kDeviceTypeInformationPath = "deviceTypeInformationPath";
inline constexpr const char* kDtmDevTypeID = "dtmDevTypeID";
inline constexpr const char* kDtmDevTypeIDVersion = "dtmDevTypeIDVersion";

// Readers, relative to the element.
inline constexpr const char* kVersionPath = "fdt:VersionInformation/@version";
inline constexpr const char* kNamePath = "fdt:VersionInformation/@name";
inline constexpr const char* kVendorPath = "fdt:VersionInformation/@vendor";
inline constexpr const char* kDatePath = "fdt:VersionInformation/@date";
inline constexpr const char* kDeviceIcons = ".//fdt:DeviceIcon";
inline constexpr const char* kDeviceBitmaps = ".//fdt:DeviceBitmap";
// AddDtmDocument leaves the attribute out for language id 0, so such entries do not match here.
inline constexpr const char* kDocumentsWithLanguage = ".//fdt:DtmDocument[@documentLanguageId]";
// This head and the next two pieces join around the values: "help" and "1033" give
// .//fdt:DtmDocument[@documentClassification='help' and @documentLanguageId='1033'].
inline constexpr const char* kDocumentByClassificationHead = ".//fdt:DtmDocument[@documentClassification='";
inline constexpr const char* kDocumentAndLanguage = "' and @documentLanguageId='";
inline constexpr const char* kDocumentPredicateEnd = "']";
// The three child names serve as selections and also as element names in AddDtmDocument, so they
// must stay plain qualified names.
inline constexpr const char* kDocumentFileChild = "fdt:DocumentFile";
inline constexpr const char* kDocumentUrlChild = "fdt:DocumentUrl";
inline constexpr const char* kDocumentExeChild = "fdt:DocumentExe";
inline constexpr const char* kCurrentDataSetFormat = ".//fdt:DataSetFormats/fdt:Current";
// The comparison holds as soon as one entry has the value, so a category with both entries is
// picked by this selection and by the required one.
inline constexpr const char* kSupportedCategories =
    ".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='supported']";
inline constexpr const char* kRequiredCategories =
    ".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']";
inline constexpr const char* kCategoriesWithoutEntry = ".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]";

// Writers, relative to the element.
inline constexpr const char* kVersionInformationChild = "./fdt:VersionInformation";
// Matches only when the attribute is absent; an icon whose attribute is present but empty is not
// picked.
inline constexpr const char* kIconWithoutState = ".//fdt:DeviceIcon[not(@deviceGraphicState)]";
inline constexpr const char* kDtmDocumentsSelection = ".//fdt:DtmDocuments";
inline constexpr const char* kBusCategoriesSelection = ".//fdt:BusCategories";
inline constexpr const char* kDataSetFormatsSelection = ".//fdt:DataSetFormats";
inline constexpr const char* kCurrentSelection = ".//fdt:Current";

// Element names (all in the FDT data-types namespace).
inline constexpr const char* kVersionInformation = "fdt:VersionInformation";
inline constexpr const char* kSupportedLanguages = "fdt:SupportedLanguages";
// The writers rely on this sibling order: version information, languages, bus categories, icons,
// documents, bitmaps, classification ids, data set formats.
inline constexpr const char* kBusCategories = "fdt:BusCategories";
inline constexpr const char* kBusCategory = "fdt:BusCategory";
inline constexpr const char* kCommunicationTypeEntry = "fdt:CommunicationTypeEntry";
inline constexpr const char* kDeviceIcon = "fdt:DeviceIcon";
inline constexpr const char* kDtmDocuments = "fdt:DtmDocuments";
inline constexpr const char* kDtmDocument = "fdt:DtmDocument";
inline constexpr const char* kDeviceBitmap = "fdt:DeviceBitmap";
inline constexpr const char* kClassificationIds = "fdt:ClassificationIds";
inline constexpr const char* kDataSetFormats = "fdt:DataSetFormats";
inline constexpr const char* kCurrent = "fdt:Current";
inline constexpr const char* kSupported = "fdt:Supported";

// Attribute names of the children.
inline constexpr const char* kName = "name";
inline constexpr const char* kVendor = "vendor";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kDate = "date";
inline constexpr const char* kDeviceGraphicState = "deviceGraphicState";
inline constexpr const char* kPath = "path";
inline constexpr const char* kLabel = "label";
inline constexpr const char* kDocumentClassification = "documentClassification";
inline constexpr const char* kDocumentLanguageId = "documentLanguageId";
inline constexpr const char* kFile = "file";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kParameters = "parameters";
inline constexpr const char* kBusCategoryId = "busCategory";
inline constexpr const char* kBusCategoryName = "busCategoryName";
inline constexpr const char* kCommunicationType = "communicationType";
// Both usage texts must equal the literals compared in kSupportedCategories and
// kRequiredCategories.
inline constexpr const char* kSupportedUsage = "supported";
inline constexpr const char* kRequiredUsage = "required";
inline constexpr const char* kDataSetId = "dataSetID";
inline constexpr const char* kDescription = "description";
inline constexpr const char* kLevelOfSupport = "levelOfSupport";

// The protocols document of ExtractSupportedProtocols and ExtractRequiredProtocols.
inline constexpr const char* kProtocolsHead =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>";
// Closes the two elements that kProtocolsHead leaves open, inner one first, so the joined text is
// well-formed even with no category between them.
inline constexpr const char* kProtocolsTail = "</fdt:BusCategories></FDT>";

inline constexpr const char* kCallAddCurrentFirst = "You should call CDeviceType::AddCurrentDataSetFormat first.";
inline constexpr const char* kLoadTraceText = "Begin";

} // namespace devicetypetexts
