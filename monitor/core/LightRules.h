#pragma once
// A device's traffic-light colour and its system warnings, from its keeper and the counters its
// collector keeps of the polling. The collector takes a snapshot of its counters under its data lock
// and calls these; the keeper takes its own lock per check.
#include "monitor/core/TrafficLightDataKeeper.h"
#include "monitor/core/WarningList.h"

#include <cstdint>

namespace monitor {

struct PollingCounters {
    std::uint32_t connectFailures = 0;
    std::uint32_t successfulSteps = 0;
    std::uint32_t failedSteps = 0;
    std::uint32_t completedCycles = 0;
    std::uint8_t cyclesSinceClear = 0;
    bool connected = false;
    bool passwordTooLong = false; // the configured password does not fit the login cookie
};

// What the keeper's rules find, without texts: the part of a device's judgement that changes only
// when its keeper's tables do (the light is judged many times a second, the tables change far less).
struct KeeperFindings {
    int red = 0;    // rules that find a fault
    int orange = 0; // rules that find a warning
    bool repeatersWithoutMeasurement = false;
};
KeeperFindings JudgeKeeper(const TrafficLightDataKeeper& keeper, bool ignoreSyncs);

// The colour and the number of system warnings from findings and counters: what GetLightState and
// GetSystemWarnings answer without a list.
int LightColour(const KeeperFindings& findings, const PollingCounters& counters);
int CountSystemWarnings(const KeeperFindings& findings, const PollingCounters& counters);

// The colour LightGrey..LightRed. With a list: the maintenance warning, and unless the device is in
// maintenance mode, one warning per finding (red first, then orange).
int GetLightState(const TrafficLightDataKeeper& keeper, const PollingCounters& counters, bool ignoreSyncs,
                  WarningList* list);

// The number of system warnings; with a list each is added with the device's ignore flag.
int GetSystemWarnings(const TrafficLightDataKeeper& keeper, const PollingCounters& counters,
                      bool ignoreSystemWarnings, WarningList* list);

} // namespace monitor
