#pragma once
// Names, keys, driver keys, defaults, language keys and notification ids of the bus-parameter set.
#include <array>
#include <cstdint>

namespace busparameters {

inline constexpr std::uint32_t kParameterCount = 15;
// Parameter ids.
enum : std::uint32_t {
    kBoardName = 0,
    kStationAddress = 1,
    kBaudRate = 2,
    kHighestStationAddress = 3,
    kMaxRetryLimit = 4,
    kGapUpdateFactor = 5,
    kSlotTime = 6,
    kQuietTime = 7,
    kTargetRotationTime = 8,
    kSetupTime = 9,
    kMinimumStationDelay = 10,
    kMaximumStationDelay = 11,
    kUseStandardBusParameters = 12,
    kScanRangeBegin = 13,
    kScanRangeEnd = 14,
};
// 4 bytes per parameter, least significant first, in id order.
inline constexpr std::uint32_t kPayloadBytes = 4 * kParameterCount;

// Per id: parameter name, label key (none for 12) and driver key (none for 0, 12, 13, 14).
struct ParameterNames {
    const char* name;
    const char* label;
    const char* driverKey;
};
inline constexpr std::array<ParameterNames, kParameterCount> kNames{{
    {"PARAMETER_BOARD_NAME", "PARAMETER_BOARD_NAME_LABEL", ""},
    {"PARAMETER_STATION_ADDRESS", "PARAMETER_STATION_ADDRESS_LABEL", ".MasterAddr"},
    {"PARAMETER_BAUDRATE", "PARAMETER_BAUDRATE_LABEL", ".Baudrate"},
    {"PARAMETER_HIGHEST_STATIONS_ADDRESS", "PARAMETER_HIGHEST_STATIONS_ADDRESS_LABEL", ".HSA"},
    {"PARAMETER_MAX_RETRY_LIMIT", "PARAMETER_MAX_RETRY_LIMIT_LABEL", ".MaxRetry"},
    {"PARAMETER_GAP_UPDATE_FACTOR", "PARAMETER_GAP_UPDATE_FACTOR_LABEL", ".GapFactor"},
    {"PARAMETER_SLOT_TIME", "PARAMETER_SLOT_TIME_LABEL", ".TSlot"},
    {"PARAMETER_QUIET_TIME", "PARAMETER_QUIET_TIME_LABEL", ".TQuiet"},
    {"PARAMETER_TARGET_ROTATION_TIME", "PARAMETER_TARGET_ROTATION_TIME_LABEL", ".Ttr"},
    {"PARAMETER_SETUP_TIME", "PARAMETER_SETUP_TIME_LABEL", ".TSet"},
    {"PARAMETER_MINIMUM_STATION_DELAY", "PARAMETER_MINIMUM_STATION_DELAY_LABEL", ".MinTsdr"},
    {"PARAMETER_MAXIMUM_STATION_DELAY", "PARAMETER_MAXIMUM_STATION_DELAY_LABEL", ".MaxTsdr"},
    {"PARAMETER_USE_STD_BUS_PARAMETER", "", ""},
    {"PARAMETER_SCAN_RANGE_BEGIN", "PARAMETER_SCAN_RANGE_BEGIN_LABEL", ""},
    {"PARAMETER_SCAN_RANGE_END", "PARAMETER_SCAN_RANGE_END_LABEL", ""},
}};

// Suffixes of the driver's names of the current bus parameters.
inline constexpr const char* kValueSuffix = ".Val";
inline constexpr const char* kMinimumSuffix = ".Min";
inline constexpr const char* kMaximumSuffix = ".Max";
inline constexpr const char* kStatusSuffix = ".Stat";

// The built-in default bus parameters, by driver key, and the baud rate whose driver defaults
// replace them at start-up.
struct DefaultValue {
    const char* driverKey;
    std::uint32_t value;
    std::uint32_t id;
};
inline constexpr std::array<DefaultValue, 9> kDefaults{{
    {".HSA", 126, kHighestStationAddress},
    {".MaxRetry", 1, kMaxRetryLimit},
    {".GapFactor", 10, kGapUpdateFactor},
    {".TSlot", 300, kSlotTime},
    {".TQuiet", 0, kQuietTime},
    {".Ttr", 20000, kTargetRotationTime},
    {".TSet", 4, kSetupTime},
    {".MinTsdr", 11, kMinimumStationDelay},
    {".MaxTsdr", 250, kMaximumStationDelay},
}};
inline constexpr const char* kHsaKey = ".HSA";
inline constexpr std::uint32_t kDefaultsBaudRate = 1500000;
inline constexpr std::uint32_t kDefaultBaudRate = 1500000;
inline constexpr std::uint32_t kDefaultStationAddress = 1;
inline constexpr const char* kUseStandardDefault = "1";
inline constexpr const char* kUseStandardMinimum = "0";
inline constexpr const char* kUseStandardMaximum = "1";
inline constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;

struct BaudRate {
    std::uint32_t value;
    const char* text;
};
inline constexpr std::array<BaudRate, 10> kBaudRates{{
    {9600, "9.6 kbps"},
    {19200, "19.2 kbps"},
    {45454, "45.45 kbps"},
    {93750, "93.75 kbps"},
    {187500, "187.5 kbps"},
    {500000, "500 kbps"},
    {1500000, "1.5 Mbps"},
    {3000000, "3 Mbps"},
    {6000000, "6 Mbps"},
    {12000000, "12 Mbps"},
}};

// The interface list: names in double quotes, separated by commas.
inline constexpr const char* kListSeparator = ",";
inline constexpr const char* kQuote = "\"";
inline constexpr const char* kBoardNameNotInitialized = "BOARD_NAME_NOT_YET_INITIALIZED";

// The used-address document: one "Address" element with a "value" attribute per used address.
inline constexpr const char* kUsedAddressQueryHead = "//Address[@value=";
inline constexpr const char* kUsedAddressQueryTail = "]";

// The description of parameter 0 is marked when the selected interface is not listed.
inline constexpr const char* kControlDataQuery = "//ControlData";
inline constexpr const char* kSemanticErrorAttribute = "semanticError";

// Warnings and log entries of the checks.
inline constexpr const char* kBoardNameEmpty = "VERIFY_PARAMETER_BOARD_NAME_EMPTY";
inline constexpr const char* kBoardNameMissing = "VERIFY_PARAMETER_BOARD_NAME_MISSING";
inline constexpr const char* kBoardNameFromPersistenceMissing = "VERIFY_PARAMETER_BOARD_NAME_FROM_PERSISTENCE_MISSING";
inline constexpr const char* kInterfaceNameEmpty = "VERIFY_PARAMETER_INTERFACE_NAME_EMPTY";
inline constexpr const char* kSetPrmFailed = "VERIFY_PARAMETER_PERFORM_SET_PRM_COMMAND_FAILED";
inline constexpr const char* kCheckFailed = "VERIFY_PARAMETER_PERFORM_CHECK_COMMAND_FAILED";
inline constexpr const char* kCheckStatFailed = "VERIFY_PARAMETER_CHECK_STAT_FAILED";
inline constexpr const char* kPlaceholder0 = "{0}";
inline constexpr const char* kPlaceholder1 = "{1}";
inline constexpr const char* kLogComponent = "BusParameters";
inline constexpr const char* kWarningTitle = "DTM";
inline constexpr long kMessageExclamation = 0;
// The driver's status answer: the fields from the third on are its text; "Ok" when the value passed
// the driver's last check.
inline constexpr std::size_t kStatusTextField = 2;
inline constexpr const char* kStatusOk = "Ok";

// A stored payload of another length is refused.
inline constexpr const char* kPayloadLengthError = "The stored bus parameters are not 60 bytes long";
inline constexpr const char* kReadFromXmlLocation = "CBusParameters::ReadFromXML";

// Print: the list and its variables in order, with the parameter each shows.
inline constexpr const char* kPrintListLabel = "PRINT_BUS_PARAMETER_LABEL";
struct PrintRow {
    const char* label;
    std::uint32_t id;
    bool choice;
};
inline constexpr std::array<PrintRow, 12> kPrintRows{{
    {"PRINT_PARAMETER_BOARD_NAME_LABEL", kBoardName, true},
    {"PRINT_PARAMETER_BAUDRATE_LABEL", kBaudRate, true},
    {"PRINT_PARAMETER_STATION_ADDRESS_LABEL", kStationAddress, true},
    {"PRINT_PARAMETER_HIGHEST_STATIONS_ADDRESS_LABEL", kHighestStationAddress, true},
    {"PRINT_PARAMETER_MAX_RETRY_LIMIT_LABEL", kMaxRetryLimit, false},
    {"PRINT_PARAMETER_TARGET_ROTATION_TIME_LABEL", kTargetRotationTime, false},
    {"PRINT_PARAMETER_SLOT_TIME_LABEL", kSlotTime, false},
    {"PRINT_PARAMETER_MINIMUM_STATION_DELAY_LABEL", kMinimumStationDelay, false},
    {"PRINT_PARAMETER_MAXIMUM_STATION_DELAY_LABEL", kMaximumStationDelay, false},
    {"PRINT_PARAMETER_SETUP_TIME_LABEL", kSetupTime, false},
    {"PRINT_PARAMETER_QUIET_TIME_LABEL", kQuietTime, false},
    {"PRINT_PARAMETER_GAP_UPDATE_FACTOR_LABEL", kGapUpdateFactor, false},
}};

// The parameters a detection on the bus reads back from the driver, in this order.
inline constexpr std::array<std::uint32_t, 11> kAutoDetectedIds{
    kBaudRate,  kHighestStationAddress, kMaxRetryLimit, kGapUpdateFactor,     kSlotTime,          kQuietTime,
    kTargetRotationTime, kSetupTime,   kMinimumStationDelay, kMaximumStationDelay, kStationAddress};

} // namespace busparameters
