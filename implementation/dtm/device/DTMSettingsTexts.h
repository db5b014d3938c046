/*
 * Supplies the fixed texts with which CDTMSettings and Configurator find, read and report the
 * settings. Most defaults are texts even where a number is meant, because GetProperty returns them
 * in place of a missing value and the conversion comes afterwards. Selections that begin with two
 * slashes search the whole document, those that begin with a dot only below the node they are run
 * on. The logger pieces are fragments that make sense only when joined in their order.
 */
#pragma once
// Keys, defaults, selections and file names of the DTM settings file beside the library.

namespace dtmsettings {

// Folders and files beside the library.
inline constexpr const char* kConfigFolder = "Config";
// Follows the library's base name, so "lib.so" reads "lib.config".
inline constexpr const char* kConfigExtension = ".config";
inline constexpr const char* kImagesFolder = "Images";
inline constexpr const char* kHelpFolder = "Help";
inline constexpr const char* kNlsFolder = "NLS";
// Stands before the language id both in language file names and in help file names that carry the
// language.
inline constexpr const char* kLanguageFileSeparator = "_";
inline constexpr const char* kLanguageFileExtension = ".xml";
// Appended to the library's base name when the settings give no log file name.
inline constexpr const char* kLogExtension = ".log";
// The log files lie in the logger's folder (loggertexts::kVendorFolder, loggertexts::kLogFolder).

// Selections in the settings document (XPath).
inline constexpr const char* kPropertiesPath = "//Properties/";
// Completes kPropertiesPath, directly or after a section and a slash.
inline constexpr const char* kPropertyElement = "Property";
inline constexpr const char* kNameAttribute = "name";
inline constexpr const char* kValueAttribute = "value";
inline constexpr const char* kFileAttribute = "file";
inline constexpr const char* kImagesQuery = "//Images/Image";
// Serves only as text for the log entry about an image that was not found, with the image name put
// in for {0}; the search itself uses kImagesQuery.
inline constexpr const char* kImageQueryPattern = "//Images/Image[@name='{0}']/@file";
// Selects the name attributes themselves, so a node's value is already the name to compare.
inline constexpr const char* kDeviceTypeNamesQuery = "//fdt:DtmDeviceType/fdt:VersionInformation/@name";
// The dtmInfo and fdt prefixes here and below resolve only because Configurator loads the document
// with the FDT common namespace manager.
inline constexpr const char* kInformationTemplateQuery = "//DTMInformation/dtmInfo:FDT";
inline constexpr const char* kDtmVersionQuery = "//dtmInfo:DtmInfo/fdt:VersionInformation/@version";
inline constexpr const char* kDtmDateQuery = "//dtmInfo:DtmInfo/fdt:VersionInformation/@date";
inline constexpr const char* kDeviceTypesQuery = "//fdt:DtmDeviceType";
// Relative to one device type. With two leading slashes it would search from the document root,
// and each pass of the loop would hit the same node.
inline constexpr const char* kDeviceIconPathQuery = "./fdt:DeviceIcon/@path";
inline constexpr const char* kDeviceTypeVersionQuery = "./fdt:VersionInformation/@version";
inline constexpr const char* kDeviceTypeDateQuery = "./fdt:VersionInformation/@date";

// Sections and keys, with their defaults.
inline constexpr const char* kQvmSection = "QVMConfig";
inline constexpr const char* kQvmVersionKey = "QVMVersion";
inline constexpr const char* kQvmVersionDefault = "*";
inline constexpr const char* kRetryTimeOutKey = "QVMRetryTimeOut";
// A number, unlike the tick defaults, because GetIntProperty takes its default as an integer.
inline constexpr long kRetryTimeOutDefault = 250; // milliseconds
inline constexpr const char* kRetriesKey = "QVMRetries";
inline constexpr long kRetriesDefault = 1;
// Time-outs in ticks of 100 ms.
inline constexpr const char* kConnectTicksKey = "ConnectTimeoutTicks";
// 3 ticks are 300 ms. The text must stay an unsigned decimal, since it goes through the same
// conversion as a value from the file.
inline constexpr const char* kConnectTicksDefault = "3";
inline constexpr const char* kDataExchangeTicksKey = "DataExchangeTimeoutTicks";
inline constexpr const char* kDataExchangeTicksDefault = "3";
inline constexpr const char* kDisconnectTicksKey = "DisconnectTimeoutTicks";
inline constexpr const char* kDisconnectTicksDefault = "3";
inline constexpr const char* kScanTicksKey = "ScanTimeoutTicks";
// 24 ticks are 2400 ms, eight times the other time-outs.
inline constexpr const char* kScanTicksDefault = "24";
// Names of the driver's forms, quoted as the Show command takes them.
inline constexpr const char* kConfigurationFormKey = "QVMConfigurationFormName";
// The inner quotes belong to the value. GetProperty returns a name from the settings file
// unchanged, so that name must bring its own quotes.
inline constexpr const char* kConfigurationFormDefault = "\"QVM config\"";
inline constexpr const char* kExtendedDiagnosticFormKey = "QVMExtendedDiagnosticFormName";
inline constexpr const char* kExtendedDiagnosticFormDefault = "\"Advanced diag\"";
inline constexpr const char* kAdvancedLiveListFormKey = "QVMAdvancedLiveListFormName";
inline constexpr const char* kHelpFileKey = "QVMHelpFileName";
inline constexpr const char* kHelpFileDefault = "XWK_VozaDUD.chm";
inline constexpr const char* kHelpFileWithNlsIdKey = "QVMHelpFileNameWithNlsId";
inline constexpr const char* kHelpFileWithNlsIdDefault = "0";
// Only this value puts the language into the help file name; any other leaves the name as it is.
inline constexpr const char* kHelpFileWithNlsIdOn = "1";
inline constexpr const char* kHelpNameSeparator = ".";

inline constexpr const char* kLoggerSection = "Logger";
inline constexpr const char* kLogLevelKey = "logLevel";
inline constexpr const char* kLogLevelOff = "0";
// Used for a missing level and for an empty one, so only an explicit "0" turns the configuration
// off.
inline constexpr const char* kLogLevelDefault = "1";
inline constexpr const char* kLogFileKey = "logFile";
inline constexpr const char* kLogTruncateKey = "logTruncate";
inline constexpr const char* kLogTruncateDefault = "1";
inline constexpr const char* kMaxSizeKey = "maxSizeInBytes";
// 16 × 1024 × 1024 bytes, which is 16 MiB.
inline constexpr const char* kMaxSizeDefault = "16777216";
inline constexpr const char* kFileCountKey = "numberOfMaxLogFiles";
inline constexpr const char* kFileCountDefault = "32";

inline constexpr const char* kAboutSection = "Elmquiss";
inline constexpr const char* kProductPageKey = "productPage";
inline constexpr const char* kCopyrightTextKey = "copyrightText";

// Images the DTM names.
inline constexpr const char* kIconImage = "icon";
inline constexpr const char* kCompanyImage = "company";
inline constexpr const char* kDeviceImage = "device";

// Version and date of the library.
inline constexpr const char* kDefaultDllVersion = "00.00.0000";
// Takes year, month and day in this order. The zero padding keeps the width fixed, so dates sort
// correctly as text.
inline constexpr const char* kDllDateFormat = "%04d-%02d-%02d";

// The logger's configuration element, attributes in this order.
inline constexpr const char* kLoggerConfigurationStart = "<Configuration outFile='";
// Closes the quote of the value before it and opens the next one, as do the three pieces that
// follow. Values must therefore have their apostrophes escaped.
inline constexpr const char* kLoggerLevelAttribute = "' logLevel='";
inline constexpr const char* kLoggerMaxSizeAttribute = "' maxSizeInBytes='";
inline constexpr const char* kLoggerFileCountAttribute = "' numberOfMaxLogFiles='";
inline constexpr const char* kLoggerTruncateAttribute = "' truncate='";
inline constexpr const char* kLoggerConfigurationEnd = "' />";

// Log entries.
inline constexpr const char* kLogComponent = "DTMSettings";
// Logged as it stands, whereas the three keys below are looked up with GetLanguageText first.
inline constexpr const char* kDllVersionText = "DTM DLL version:";
inline constexpr const char* kLocateImageKey = "DTM_SETTINGS__GET_IMAGE_PATH__LOCATE_IMAGE";
inline constexpr const char* kImageFoundKey = "DTM_SETTINGS__GET_IMAGE_PATH__IMAGE_FOUND";
inline constexpr const char* kImageNotFoundKey = "DTM_SETTINGS__GET_IMAGE_PATH__IMAGE_NOT_FOUND";

// Locations of the errors thrown on.
inline constexpr const char* kLoadConfigFileLocation = "Configurator::LoadConfigFile";
inline constexpr const char* kGetImagePathLocation = "CDTMSettings::GetImagePath";
inline constexpr const char* kLoadTemplateLocation = "CDTMSettings::LoadDTMInformationTemplate";
inline constexpr const char* kLoadInformationLocation = "CDTMSettings::LoadDTMInformation";
// Handed to GuardLogging as the call site, not to a rethrow like the locations above.
inline constexpr const char* kGetDllVersionLocation = "CDTMSettings::GetDllVersion";

} // namespace dtmsettings
