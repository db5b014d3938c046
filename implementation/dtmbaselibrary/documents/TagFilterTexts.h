/*
 * Holds the XPath selections, attribute and element names and id lists by which the tag filter
 * finds what to remove, rename or rewrite. The form of a selection decides its reach: a leading //
 * searches the whole document whatever node it starts from, .// stays below the given node, and ./
 * or a plain name used as a selection looks only at the node's own children or attributes.
 */
#pragma once
// Document names, selections and value lists of the FDT 1.2 tag filter.
namespace filtertexts {

// These four label log entries only; no selection is made with them.
inline constexpr const char* kParameterDocument = "ParameterDocument";
inline constexpr const char* kInformationDocument = "InformationDocument";
inline constexpr const char* kFunctionsDocument = "FunctionsDocument";
inline constexpr const char* kDeviceTypeDocument = "fdt:DtmDeviceType";

// Parameter document
inline constexpr const char* kRoot = "//FDT";
inline constexpr const char* kModifiedInDevice = "fdt:modifiedInDevice";
inline constexpr const char* kRootDeviceType = "//FDT/fdt:DtmDeviceType";
inline constexpr const char* kChannelInformation = "//fdt:ChannelInformation";
// The filter keeps the first match and removes the rest.
inline constexpr const char* kDeviceBusInformation = "//DtmDevice/BusInformation";
inline constexpr const char* kBusInformation = "//BusInformation";
inline constexpr const char* kBusCategoryAttribute = "fdt:busCategory";
inline constexpr const char* kBusRedundancy = "fdt:BusRedundancy";
// Relative to one BusInformation. The union makes the three kinds compete: the first child of
// whatever kind stays.
inline constexpr const char* kBusAddresses = "(SlaveAddress|MasterSlaveBus|UserDefinedBus)";
inline constexpr const char* kSemanticInformation = "//fdt:SemanticInformation";
inline constexpr const char* kRawValues = "(//fdt:LowerRawValue|//fdt:UpperRawValue)";
// Reaches only the string and time values; the range elements around them stay.
inline constexpr const char* kRangeData = "(//fdt:LowerRange/fdt:StringData|//fdt:LowerRange/fdt:TimeData|"
                                          "//fdt:UpperRange/fdt:StringData|//fdt:UpperRange/fdt:TimeData)";

// Information document
inline constexpr const char* kSchemaPaths = "//DtmSchemaPaths";
inline constexpr const char* kFdtVersion = "//FDTVersion";
inline constexpr const char* kRelease = "release";
inline constexpr const char* kBuild = "build";
inline constexpr const char* kDeviceTypes = "//DtmDeviceTypes/fdt:DtmDeviceType";

// Functions document
inline constexpr const char* kDefaultFunctionId = "defaultFunctionId";
// Covers both kinds of list, as moduleId is dropped from each.
inline constexpr const char* kFunctionLists = "(//Functions|//StandardFunctions)";
inline constexpr const char* kModuleId = "moduleId";
inline constexpr const char* kStandardFunctions = "//StandardFunctions";
inline constexpr const char* kStandardFunction = "//StandardFunction";
inline constexpr const char* kFunctions = "Functions";
inline constexpr const char* kFunction = "Function";
// Tried against a function or list element, so an id nested deeper in a contained function is not
// taken for its own.
inline constexpr const char* kApplicationIdChild = "./appId:ApplicationId";
inline constexpr const char* kApplicationIdAttribute = "applicationId";
inline constexpr const char* kLabel = "label";
inline constexpr const char* kSelf = ".";
inline constexpr const char* kFunctionApplicationIds = "//Function/appId:FDTApplicationIds/appId:ApplicationId";
// One attribute to carry over under a new name. The members selection and from have to name the
// same attribute, since the value is read through the first and the old attribute removed through
// the second.
struct RenamedAttribute {
    const char* selection;
    const char* from;
    const char* to;
};
inline constexpr RenamedAttribute kRenamedAttributes[] = {
    {"./@printableStandardFunction", "printableStandardFunction", "printable"},
    {"./@resizableStandardFunction", "resizableStandardFunction", "resizable"}};
// Ids that trigger the rewriting of standard functions; others leave the element as it is.
inline constexpr const char* kStandardApplicationIds[] = {"fdtIdentify", "fdtCalibration", "fdtMainOperation",
                                                          "fdtNetworkManagement"};

// Device type
inline constexpr const char* kDeviceTypeInformationPath = "deviceTypeInformationPath";
inline constexpr const char* kClassificationId = "classificationId";
inline constexpr const char* kDtmDevTypeId = "dtmDevTypeID";
inline constexpr const char* kDtmDevTypeIdVersion = "dtmDevTypeIDVersion";
// The leading dot matters here and below: with // the filtering of one device type would reach
// into its neighbours in the same document.
inline constexpr const char* kPhysicalLayers = ".//fdt:BusCategories/fdt:BusCategory/fdt:PhysicalLayer";
inline constexpr const char* kDeviceIcons = ".//fdt:DeviceIcon";
inline constexpr const char* kPlainDeviceIcon = ".//fdt:DeviceIcon[not(@deviceGraphicState)]";
inline constexpr const char* kDeviceGraphicState = "deviceGraphicState";
inline constexpr const char* kDtmDocuments = ".//fdt:DtmDocuments";
inline constexpr const char* kDeviceBitmaps = ".//fdt:DeviceBitmap";
inline constexpr const char* kClassificationIds = ".//fdt:ClassificationIds";
inline constexpr const char* kDataSetFormats = ".//fdt:DataSetFormats";
// When variants are nested in their container, the container is the first match, and removing it
// takes them along.
inline constexpr const char* kDeviceTypeVariants = "(.//fdt:DeviceTypeVariants|.//fdt:DeviceTypeVariant)";
// The classification ids FDT 1.2.1 added.
inline constexpr const char* kFdt121ClassificationIds[] = {
    "universal", "analyser", "remoteIO", "analogCombinedIO", "digitalCombinedIO", "recorder", "controller",
    "angle", "limitSwitch", "converter", "motor", "switchboard", "circuitBreaker", "powerMonitoring",
    "distributionPanel", "contactor", "protectionStarter", "softStarter", "drive", "axisControl",
    "motorControlCenter", "controlValve", "electrical", "density", "quality", "speedOrRotaryFrequency",
    "radiation", "weightMass", "distanceOrPositionPresence", "pushButton", "joystick", "keypad", "pilotLight",
    "stackLight", "display", "combinedButtonsAndLights", "operatorStation", "generalInput", "generalOutput",
    "combinedInputOutput", "relay", "timer", "scanner", "programmableController"};

} // namespace filtertexts
