#pragma once
// What the polling thread read about one head station's PROFIBUS networks and module slots, and the
// rules that count faults (red) and warnings (orange) in it. Every operation takes the keeper's
// lock, which is re-entrant and the last one in the monitor's lock order.
#include "monitor/core/TrafficLightTexts.h"
#include "monitor/core/WarningList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace monitor {

// Signal levels of the stations behind one repeater channel, as a head station reports them.
struct BargraphRecord {
    std::array<std::int16_t, StationCount> levels{};
    std::array<std::int16_t, StationCount> lowerChecked{};
    std::array<std::int16_t, StationCount> upperChecked{};
    std::int16_t count = 0; // 0: the slot has no bar graph
    bool operator==(const BargraphRecord&) const = default;
};

// Idle voltage of a DP repeater slot (millivolts).
struct DpMeasurementRecord {
    std::uint32_t lowerLimit = 0;
    std::uint32_t upperLimit = 0;
    std::uint32_t idleVoltage = 0;
};

// Physical measurements of a PA slot. Values 6, 10, 13 and 16 are kept but judged by no rule.
struct PaMeasurementRecord {
    std::uint32_t jitterLimit = 0;
    std::uint32_t jitter = 0;
    std::uint32_t value6 = 0;
    std::uint32_t value10 = 0;
    std::uint32_t value13 = 0;
    std::uint32_t value16 = 0;
    std::int16_t dcVoltageLowerLimit = 0;
    std::int16_t dcVoltageUpperLimit = 0;
    std::int16_t dcVoltage = 0;
    std::uint32_t dcNoiseLimit = 0;
    std::uint32_t dcNoise = 0;
    std::uint32_t dcCurrentLimit = 0;
    std::uint32_t dcCurrent = 0;
};

struct SlotRecord {
    std::uint8_t statusA = 0;
    std::uint8_t statusB = 0;
    std::uint8_t repeaterChannels = 0;
    BargraphRecord bargraph;
    std::int16_t bargraphLowerLimit = 0;
    std::int16_t bargraphUpperLimit = 0;
    std::uint32_t paJitterLimit = 0;
    std::uint32_t paJitterHighest = 0;
    std::uint32_t paValue6 = 0;
    std::uint32_t paValue13Highest = 0;
    std::int16_t paDcVoltageLowerLimit = 0;
    std::int16_t paDcVoltageUpperLimit = 0;
    std::int16_t paDcVoltageLowest = 0;
    std::int16_t paDcVoltageHighest = 0;
    std::uint32_t paDcNoiseLimit = 0;
    std::uint32_t paDcNoiseHighest = 0;
    std::uint32_t paValue10 = 0;
    std::uint32_t paValue16Highest = 0;
    std::uint32_t paDcCurrentLimit = 0;
    std::uint32_t paDcCurrentHighest = 0;
    std::uint32_t dpIdleLowerLimit = 0;
    std::uint32_t dpIdleUpperLimit = 0;
    std::uint32_t dpIdleLowest = 0;
    std::uint32_t dpIdleHighest = 0;
    std::uint8_t typeByte = 0;
    std::int32_t measurementKind = 0; // 1 DP, 2 PA, 0 none
    bool operator==(const SlotRecord&) const = default;
};

// The translated name of a statistic number, "?" for a number the head station does not keep.
std::string StatisticName(unsigned statistic);

class TrafficLightDataKeeper {
public:
    TrafficLightDataKeeper();

    int ClearAll();
    int PutStatistic(int network, unsigned statistic, const std::int32_t* values, std::size_t count);
    int PutLivelist(int network, const std::int32_t* values, std::size_t count);
    int SetSlotStatus(int slot, std::uint8_t statusA, std::uint8_t statusB);
    int PutModuleBargraphLimits(int slot, std::int16_t count, std::int16_t lowerLimit, std::int16_t upperLimit);
    int PutModuleBargraph(int slot, const BargraphRecord& record, std::int16_t lowerLimit, std::int16_t upperLimit);
    int StoreDpMeasurement(int slot, std::uint8_t typeByte, std::int32_t kind, const DpMeasurementRecord& record);
    int StorePaMeasurement(int slot, std::uint8_t typeByte, std::int32_t kind, const PaMeasurementRecord& record);
    void SetMaintenanceState(int state);
    int GetMaintenanceState() const;
    int CountRepeaterSlots() const;
    int CountBargraphSlots() const;
    bool HasBargraph(int slot) const;

    // Goes up with every change of what the keeper holds (a store of the same values is no change),
    // so a caller may keep what the rules found until it moves.
    std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }

    // Copies for display and tests; -1 (and nothing copied) for a slot outside 0..9.
    int GetSlotRecord(int slot, SlotRecord& record) const;

    // The rules: each counts its findings and, with a list, adds one warning per finding.
    std::int64_t StatisticWarnings(unsigned statistic, WarningList* list, unsigned icon) const;
    unsigned ExtDiagWarnings(WarningList* list, unsigned icon) const;
    unsigned VoltageNearLimits(WarningList* list, unsigned icon) const;
    unsigned VoltageBeyondLimits(WarningList* list, unsigned icon) const;
    unsigned IdleVoltageNearLimits(WarningList* list, unsigned icon) const;
    unsigned IdleVoltageBeyondLimits(WarningList* list, unsigned icon) const;
    unsigned PaNearLimits(WarningList* list, unsigned icon) const;
    unsigned PaBeyondLimits(WarningList* list, unsigned icon) const;
    int MaintenanceWarning(WarningList* list, unsigned icon) const;

private:
    struct BandCheck;
    unsigned BargraphBands(bool beyond, WarningList* list, unsigned icon) const;
    unsigned IdleBands(bool beyond, WarningList* list, unsigned icon) const;
    unsigned PaBands(bool beyond, WarningList* list, unsigned icon) const;
    std::array<std::int32_t, StationCount>* StatisticTable(int network, unsigned statistic);
    const std::array<std::int32_t, StationCount>* StatisticTable(int network, unsigned statistic) const;

    mutable std::recursive_mutex lock_;
    // Per network: statistic 2, 1, 4, 0 in this order.
    std::array<std::array<std::array<std::int32_t, StationCount>, 4>, NetworkCount> statistics_{};
    std::array<std::array<std::int32_t, StationCount>, NetworkCount> livelists_{};
    // Kept with the tables, since the light is judged far more often than the tables change: the
    // sum of each statistic table and the number of stations with extended diagnosis per network.
    std::array<std::array<std::int64_t, 4>, NetworkCount> statisticSums_{};
    std::array<unsigned, NetworkCount> extDiagCounts_{};
    std::array<SlotRecord, SlotCount> slots_{};
    int maintenanceState_ = -1;
    std::atomic<std::uint64_t> version_{0}; // moved under the lock, after the change
};

// True when v lies in the band [trunc(limit * lo), trunc(limit * hi)); a limit of 0 has no band.
bool InBand(std::int64_t value, std::int64_t limit, double lo, double hi);

} // namespace monitor
