#pragma once
// Icons, colours, statistic numbers and the warning texts of the traffic-light rules. The texts are
// the English keys of the language files, so they are kept exactly as the users know them.

namespace monitor {

// Icon index of a warning as the lists show it.
constexpr unsigned WarningIconOrange = 2;
constexpr unsigned WarningIconRed = 3;
constexpr unsigned WarningIconSystem = 4;
constexpr unsigned WarningIconMaintenance = 8;

// Traffic-light colours of a device and of the whole plant.
constexpr int LightGrey = 0;
constexpr int LightGreen = 1;
constexpr int LightOrange = 2;
constexpr int LightRed = 3;

// PROFIBUS statistics a head station keeps per network and station address.
constexpr unsigned StatisticSlavesLost = 0;
constexpr unsigned StatisticSyncs = 1;
constexpr unsigned StatisticRepeats = 2;
constexpr unsigned StatisticIllegals = 4;

constexpr unsigned NetworkCount = 4;
constexpr unsigned SlotCount = 10;
constexpr unsigned StationCount = 128;
constexpr unsigned HighestNamedStation = 126; // 127 and above are listed as "other"

// Live-list bit a slave sets when it reports extended (critical) diagnosis.
constexpr int LivelistExtDiagBit = 0x40;

namespace text {
constexpr const char* SlavesLost = "Slaves lost";
constexpr const char* Syncs = "Syncs";
constexpr const char* Repeats = "Repeats";
constexpr const char* Illegals = "Illegals";
constexpr const char* UnknownStatistic = "?";
constexpr const char* Other = "other";

constexpr const char* StatisticOnNetwork = "%s on network %u, on address: ";
constexpr const char* ExtDiagOnNetwork =
    "Slaves have indicated critical diagnosis (Ext-Diag bit set) on network %u, on address: ";
constexpr const char* OnSlotAddresses = "%s on slot %u, on address: ";
constexpr const char* OnSlot = "%s on slot %u";
constexpr const char* StationMillivolts = " (%u mV)";
constexpr const char* SignedMillivolts = " (%d mV)";
constexpr const char* Nanoseconds = " (%u nS)";

constexpr const char* VoltageNearLower = "Voltage near lower limit";
constexpr const char* VoltageNearUpper = "Voltage near upper limit";
constexpr const char* VoltageBelowLower = "Voltage below lower limit";
constexpr const char* VoltageAboveUpper = "Voltage above upper limit";
constexpr const char* IdleNearLower = "Idle voltage near lower limit";
constexpr const char* IdleNearUpper = "Idle voltage near upper limit";
constexpr const char* IdleBelowLower = "Idle voltage below lower limit";
constexpr const char* IdleAboveUpper = "Idle voltage above upper limit";
constexpr const char* PaJitterNear = "PA Jitter near upper limit";
constexpr const char* PaDcVoltageNearLower = "PA DC-Voltage near lower limit";
constexpr const char* PaDcVoltageNearUpper = "PA DC-Voltage near upper limit";
constexpr const char* PaDcNoiseNear = "PA DC-Noise near upper limit";
constexpr const char* PaDcCurrentNear = "PA DC-Current near upper limit";
constexpr const char* PaJitterAbove = "PA Jitter above upper limit";
constexpr const char* PaDcVoltageBelow = "PA DC-Voltage below lower limit";
constexpr const char* PaDcVoltageAbove = "PA DC-Voltage above upper limit";
constexpr const char* PaDcNoiseAbove = "PA DC-Noise above upper limit";
constexpr const char* PaDcCurrentAbove = "PA DC-Current above upper limit";

constexpr const char* MaintenanceMode = "This device is in maintenance mode: Profibus diagnostics disabled.";
constexpr const char* UnableToConnect = "Unable to connect to the device (%u attempts)";
constexpr const char* FailedTransactions = "Some transactions with the ZanDrolix failed: %u since last connect.";
constexpr const char* PasswordTooLong =
    "The configured password is longer than %u bytes: the ZanDrolix is polled without logging in.";
constexpr const char* RepeatersWithoutMeasurement = "Not all repeaters have physical measurement capabilities.";
} // namespace text

} // namespace monitor
