/*
 * Holds the latest readings of a head station in tables per network and per slot, and judges them
 * against their limits on demand. The storing methods check the index, write under the lock and
 * move the version when the content changed; statistic sums and diagnosis counts are derived at
 * that moment, so counting them later needs no pass over the stations. The slot rules compare
 * readings with limits through InBand, and DP and PA measurements exclude each other in a slot.
 * Given a list, the rules also write the warning texts, with networks and slots numbered from 1.
 */
#include "monitor/core/TrafficLightDataKeeper.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/TranslatedText.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace monitor {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Has to come before each use of the slot as an array index, since the cast to size_t would turn a
// negative slot into a huge index.
bool validSlot(int slot) { return slot >= 0 && slot < static_cast<int>(SlotCount); }
bool validNetwork(int network) { return network >= 0 && network < static_cast<int>(NetworkCount); }

// Position of a statistic in a network's tables; -1 for a statistic that is not kept.
int statisticIndex(unsigned statistic)
{
    // The positions are shared by statistics_ and statisticSums_, so a new statistic needs a
    // position here and room in both arrays.
    switch (statistic) {
    case StatisticRepeats: return 0;
    case StatisticSyncs: return 1;
    case StatisticIllegals: return 2;
    case StatisticSlavesLost: return 3;
    default: return -1;
    }
}

std::string addressText(unsigned address)
{
    // Addresses above HighestNamedStation share one translated word, so several of them in a list
    // look alike.
    return address <= HighestNamedStation ? std::to_string(address) : TranslateUiText(text::Other);
}

void appendAddresses(std::string& warning, const std::vector<unsigned>& addresses)
{
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            warning += ", ";
        warning += addressText(addresses[i]);
    }
}

// Running lowest and highest values: a new value replaces the stored one when it lies further
// out, or when nothing was stored yet (0).
template <typename T> void keepLowest(T& stored, T value)
{
    // Readings of 500, 480 and 510 leave 500, 480 and 480 here, while keepHighest goes through
    // 500, 500 and 510.
    if (stored == 0 || value < stored)
        stored = value;
}
template <typename T> void keepHighest(T& stored, T value)
{
    // The test for 0 matters for signed voltages: a first reading of -50 would otherwise lose
    // against the initial 0.
    if (stored == 0 || value > stored)
        stored = value;
}

// Zero limits switch the idle checks off, and zero extremes let keepLowest and keepHighest start
// afresh with the next reading.
void clearDp(SlotRecord& slot)
{
    slot.dpIdleLowerLimit = slot.dpIdleUpperLimit = slot.dpIdleLowest = slot.dpIdleHighest = 0;
}

// Must cover every PA field of the record: one left out would survive a change to DP and could
// still be judged by PaBands.
void clearPa(SlotRecord& slot)
{
    slot.paJitterLimit = slot.paJitterHighest = slot.paValue6 = slot.paValue13Highest = 0;
    slot.paDcVoltageLowerLimit = slot.paDcVoltageUpperLimit = 0;
    slot.paDcVoltageLowest = slot.paDcVoltageHighest = 0;
    slot.paDcNoiseLimit = slot.paDcNoiseHighest = slot.paValue10 = slot.paValue16Highest = 0;
    slot.paDcCurrentLimit = slot.paDcCurrentHighest = 0;
}

// One band check of a slot: the value compared, its limit and the band's factors.
struct SlotCheck {
    const char* name;
    std::int64_t value;
    std::int64_t limit;
    // Factors applied to the limit, not absolute bounds; lo is inclusive and hi exclusive, as
    // InBand defines it.
    double lo;
    double hi;
    // reportSlotChecks casts the value to int or unsigned by signedValue, so the format and that
    // flag have to be chosen together.
    const char* valueFormat;
    bool signedValue = false; // DC voltages are signed 16-bit, every other value unsigned
};

unsigned reportSlotChecks(std::span<const SlotCheck> checks, int slot, WarningList* list, unsigned icon)
{
    unsigned findings = 0;
    for (const SlotCheck& check : checks) {
        if (!InBand(check.value, check.limit, check.lo, check.hi))
            continue;
        // Counted before the list is looked at, so the result is the same with and without warning
        // texts.
        ++findings;
        if (list) {
            // The returned reference is the text inside the list, so the value appended below
            // becomes part of the stored warning.
            std::string& warning = list->AddWarningText(
                icon, false, FormatTranslated(text::OnSlot, TranslateUiText(check.name).c_str(), slot + 1));
            if (check.signedValue)
                warning += FormatTranslated(check.valueFormat, static_cast<int>(check.value));
            else
                warning += FormatTranslated(check.valueFormat, static_cast<unsigned>(check.value));
        }
    }
    return findings;
}

// Counts a change of a slot record: a store of what the slot already holds changes nothing.
class SlotChange {
public:
    // Has to be created before the first write to the record, since the copy taken here is what
    // the destructor compares with.
    SlotChange(SlotRecord& record, std::atomic<std::uint64_t>& version)
        : record_(record), before_(record), version_(version)
    {
    }
    ~SlotChange()
    {
        // Comparing whole records makes a new field count as a change without further work, as
        // long as the record's defaulted equality covers it.
        if (!(record_ == before_))
            version_.fetch_add(1, std::memory_order_acq_rel);
    }
    // A copy would run the destructor a second time and count the same change twice.
    SlotChange(const SlotChange&) = delete;
    SlotChange& operator=(const SlotChange&) = delete;

private:
    SlotRecord& record_;
    // A full copy rather than a reference, because the record itself is overwritten while this
    // object lives.
    const SlotRecord before_;
    std::atomic<std::uint64_t>& version_;
};

} // namespace

bool InBand(std::int64_t value, std::int64_t limit, double lo, double hi)
{
    // Without this a zero limit would still give the empty band [0, 0); the early return also
    // tells callers that an unset limit never yields a finding.
    if (limit == 0)
        return false;
    // A limit of 1000 with factors 1.0 and 1.25 gives 1000 to 1249. Truncation is toward zero, so
    // a limit of 5 with 1.1 ends at 5 and that band is empty.
    const auto low = static_cast<std::int64_t>(std::trunc(static_cast<double>(limit) * lo));
    const auto high = static_cast<std::int64_t>(std::trunc(static_cast<double>(limit) * hi));
    return low <= value && value < high;
}

std::string StatisticName(unsigned statistic)
{
    switch (statistic) {
    case StatisticSlavesLost: return TranslateUiText(text::SlavesLost);
    case StatisticSyncs: return TranslateUiText(text::Syncs);
    case StatisticRepeats: return TranslateUiText(text::Repeats);
    case StatisticIllegals: return TranslateUiText(text::Illegals);
    default: return text::UnknownStatistic;
    }
}

// ClearAll moves the version from 0 to 1, so a caller that starts with a remembered version of 0
// sees a change at once.
TrafficLightDataKeeper::TrafficLightDataKeeper() { ClearAll(); }

// Moves the version even if the tables were empty already. The maintenance state is not among the
// cleared values and keeps what was last set.
int TrafficLightDataKeeper::ClearAll()
{
    Guard guard(lock_);
    statistics_ = {};
    livelists_ = {};
    statisticSums_ = {};
    extDiagCounts_ = {};
    slots_ = {};
    version_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

// Null stands for a statistic that is not kept. The network is not checked here, so the caller
// must have done that, and must hold the lock for as long as it uses the pointer.
std::array<std::int32_t, StationCount>* TrafficLightDataKeeper::StatisticTable(int network, unsigned statistic)
{
    const int index = statisticIndex(statistic);
    return index < 0 ? nullptr : &statistics_[static_cast<std::size_t>(network)][static_cast<std::size_t>(index)];
}

const std::array<std::int32_t, StationCount>* TrafficLightDataKeeper::StatisticTable(int network,
                                                                                      unsigned statistic) const
{
    const int index = statisticIndex(statistic);
    return index < 0 ? nullptr : &statistics_[static_cast<std::size_t>(network)][static_cast<std::size_t>(index)];
}

// Returns -1, -2 or -3 for a bad network, missing values or an empty count, tested in that order.
// A statistic that is not kept is no error: nothing is stored and the result is 0.
int TrafficLightDataKeeper::PutStatistic(int network, unsigned statistic, const std::int32_t* values,
                                         std::size_t count)
{
    Guard guard(lock_);
    if (!validNetwork(network))
        return -1;
    if (!values)
        return -2;
    if (count == 0)
        return -3;
    if (auto* table = StatisticTable(network, statistic)) {
        bool changed = false;
        // Values past StationCount are ignored, and a shorter count leaves the remaining stations
        // with their earlier values.
        for (std::size_t i = 0; i < count && i < StationCount; ++i) {
            // Once a difference is found the comparison is skipped, but the assignment must still
            // run for each remaining station.
            changed = changed || (*table)[i] != values[i];
            (*table)[i] = values[i];
        }
        if (!changed)
            return 0; // the same table again: its sum stands
        version_.fetch_add(1, std::memory_order_acq_rel);
        std::int64_t sum = 0;
        // Sums the whole table rather than the values passed in, because stations beyond a short
        // count still belong to the total.
        for (const std::int32_t v : *table)
            sum += v;
        statisticSums_[static_cast<std::size_t>(network)][static_cast<std::size_t>(statisticIndex(statistic))] = sum;
    }
    return 0;
}

int TrafficLightDataKeeper::PutLivelist(int network, const std::int32_t* values, std::size_t count)
{
    Guard guard(lock_);
    if (!validNetwork(network))
        return -1;
    if (!values)
        return -2;
    if (count == 0)
        return -3;
    // Same pattern as PutStatistic: overwrite the given part, stop if nothing differed, otherwise
    // derive the count from the whole table.
    auto& table = livelists_[static_cast<std::size_t>(network)];
    bool changed = false;
    for (std::size_t i = 0; i < count && i < StationCount; ++i) {
        changed = changed || table[i] != values[i];
        table[i] = values[i];
    }
    if (!changed)
        return 0; // the same list again: its count stands
    version_.fetch_add(1, std::memory_order_acq_rel);
    unsigned extDiag = 0;
    // Counts stations, not bits: each entry adds at most 1, whatever else its value holds.
    for (const std::int32_t v : table)
        extDiag += (v & LivelistExtDiagBit) != 0 ? 1 : 0;
    extDiagCounts_[static_cast<std::size_t>(network)] = extDiag;
    return 0;
}

int TrafficLightDataKeeper::SetSlotStatus(int slot, std::uint8_t statusA, std::uint8_t statusB)
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    // Declared after the guard and therefore destroyed before it, so the comparison and the
    // version step still happen under the lock. The same order is needed in the other slot
    // methods.
    const SlotChange change(record, version_);
    record.statusA = statusA;
    record.statusB = statusB;
    // The top bit of each status byte stands for one channel, so the result is 0 to 2: 0x80 and
    // 0x00 give 1, 0x80 and 0x81 give 2.
    record.repeaterChannels = static_cast<std::uint8_t>(((statusA & 0x80) ? 1 : 0) + ((statusB & 0x80) ? 1 : 0));
    return 0;
}

// Updates the count and the limits but leaves the station levels as they are; PutModuleBargraph
// replaces those together with the count.
int TrafficLightDataKeeper::PutModuleBargraphLimits(int slot, std::int16_t count, std::int16_t lowerLimit,
                                                    std::int16_t upperLimit)
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    const SlotChange change(record, version_);
    record.bargraph.count = count;
    record.bargraphLowerLimit = lowerLimit;
    record.bargraphUpperLimit = upperLimit;
    return 0;
}

int TrafficLightDataKeeper::PutModuleBargraph(int slot, const BargraphRecord& bargraph, std::int16_t lowerLimit,
                                              std::int16_t upperLimit)
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    const SlotChange change(record, version_);
    // Replaces all three station tables and the count at once, so nothing of the earlier bar graph
    // remains.
    record.bargraph = bargraph;
    record.bargraphLowerLimit = lowerLimit;
    record.bargraphUpperLimit = upperLimit;
    return 0;
}

int TrafficLightDataKeeper::StoreDpMeasurement(int slot, std::uint8_t typeByte, std::int32_t kind,
                                               const DpMeasurementRecord& dp)
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    const SlotChange change(record, version_);
    record.typeByte = typeByte;
    // BargraphBands chooses its factors by this kind and skips a slot whose kind is neither 1 nor
    // 2, so a stored bar graph is not judged before a measurement has set it.
    record.measurementKind = kind;
    // The top bit of the type byte decides whether the readings are taken over. Without it the DP
    // values are cleared, while the type and kind just stored remain.
    if (typeByte & 0x80) {
        record.dpIdleLowerLimit = dp.lowerLimit;
        record.dpIdleUpperLimit = dp.upperLimit;
        // The limits are replaced by each store, but the extremes accumulate over the stores until
        // they are cleared.
        keepLowest(record.dpIdleLowest, dp.idleVoltage);
        keepHighest(record.dpIdleHighest, dp.idleVoltage);
    } else {
        clearDp(record);
    }
    // A slot holds one sort of measurement at a time; left in place, old PA values would keep
    // producing findings after a change to DP.
    clearPa(record);
    return 0;
}

int TrafficLightDataKeeper::StorePaMeasurement(int slot, std::uint8_t typeByte, std::int32_t kind,
                                               const PaMeasurementRecord& pa)
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    const SlotChange change(record, version_);
    record.typeByte = typeByte;
    record.measurementKind = kind;
    if (typeByte & 0x80) {
        record.paJitterLimit = pa.jitterLimit;
        record.paValue6 = pa.value6;
        record.paDcVoltageLowerLimit = pa.dcVoltageLowerLimit;
        record.paDcVoltageUpperLimit = pa.dcVoltageUpperLimit;
        record.paDcNoiseLimit = pa.dcNoiseLimit;
        record.paValue10 = pa.value10;
        record.paDcCurrentLimit = pa.dcCurrentLimit;
        // Only the DC voltage has a lower limit, so it alone needs a lowest value; for the others
        // the highest is enough.
        keepHighest(record.paJitterHighest, pa.jitter);
        keepHighest(record.paValue13Highest, pa.value13);
        keepLowest(record.paDcVoltageLowest, pa.dcVoltage);
        keepHighest(record.paDcVoltageHighest, pa.dcVoltage);
        keepHighest(record.paDcNoiseHighest, pa.dcNoise);
        keepHighest(record.paValue16Highest, pa.value16);
        keepHighest(record.paDcCurrentHighest, pa.dcCurrent);
    } else {
        clearPa(record);
    }
    // Counterpart of the clearing in StoreDpMeasurement: idle values from an earlier DP
    // measurement must not be judged any longer.
    clearDp(record);
    return 0;
}

void TrafficLightDataKeeper::SetMaintenanceState(int state)
{
    Guard guard(lock_);
    // Compared before the assignment, so that setting the same state again does not make callers
    // repeat their judgement.
    if (maintenanceState_ != state)
        version_.fetch_add(1, std::memory_order_acq_rel);
    maintenanceState_ = state;
}

int TrafficLightDataKeeper::GetMaintenanceState() const
{
    Guard guard(lock_);
    // Is -1 until a state has been set for the first time.
    return maintenanceState_;
}

int TrafficLightDataKeeper::CountRepeaterSlots() const
{
    Guard guard(lock_);
    int count = 0;
    // Counts slots, not channels: a slot with two repeater channels adds 1.
    for (const SlotRecord& slot : slots_)
        count += slot.repeaterChannels != 0 ? 1 : 0;
    return count;
}

int TrafficLightDataKeeper::CountBargraphSlots() const
{
    Guard guard(lock_);
    int count = 0;
    // Same condition as HasBargraph; the two must stay alike, or the count would not match the
    // slots that report a bar graph.
    for (const SlotRecord& slot : slots_)
        count += (slot.repeaterChannels != 0 && slot.bargraph.count != 0) ? 1 : 0;
    return count;
}

bool TrafficLightDataKeeper::HasBargraph(int slot) const
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return false;
    const SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
    return record.repeaterChannels != 0 && record.bargraph.count != 0;
}

int TrafficLightDataKeeper::GetSlotRecord(int slot, SlotRecord& record) const
{
    Guard guard(lock_);
    if (!validSlot(slot))
        return -1;
    // The copy is made under the lock, so the caller gets a consistent record that later stores do
    // not touch.
    record = slots_[static_cast<std::size_t>(slot)];
    return 0;
}

std::int64_t TrafficLightDataKeeper::StatisticWarnings(unsigned statistic, WarningList* list, unsigned icon) const
{
    // The light is judged many times a second for every device: the sums are kept as the tables are
    // stored, and the stations are listed only for a warning text.
    const int index = statisticIndex(statistic);
    if (index < 0)
        return 0;
    std::int64_t total = 0;
    Guard guard(lock_);
    for (int network = 0; network < static_cast<int>(NetworkCount); ++network) {
        const auto* table = StatisticTable(network, statistic);
        // Sum and table are read under the same lock, so the stations listed belong to the sum
        // that is reported.
        const std::int64_t sum = statisticSums_[static_cast<std::size_t>(network)][static_cast<std::size_t>(index)];
        if (sum > 0 && list) {
            std::vector<unsigned> addresses;
            for (unsigned address = 0; address < StationCount; ++address) {
                if ((*table)[address] != 0)
                    addresses.push_back(address);
            }
            std::string& warning = list->AddWarningText(
                icon, false,
                FormatTranslated(text::StatisticOnNetwork, StatisticName(statistic).c_str(), network + 1));
            appendAddresses(warning, addresses);
        }
        // The result adds up the statistic's values, not the warnings: stations 3 and 7 with
        // values 2 and 5 on one network give 7 and a single warning listing "3, 7".
        total += sum;
    }
    return total;
}

unsigned TrafficLightDataKeeper::ExtDiagWarnings(WarningList* list, unsigned icon) const
{
    unsigned total = 0;
    Guard guard(lock_);
    for (int network = 0; network < static_cast<int>(NetworkCount); ++network) {
        const unsigned found = extDiagCounts_[static_cast<std::size_t>(network)];
        // The stored count decides whether the livelist is walked at all, and it is walked just to
        // name the stations.
        if (found != 0 && list) {
            std::vector<unsigned> addresses;
            for (unsigned address = 0; address < StationCount; ++address) {
                if (livelists_[static_cast<std::size_t>(network)][address] & LivelistExtDiagBit)
                    addresses.push_back(address);
            }
            std::string& warning =
                list->AddWarningText(icon, false, FormatTranslated(text::ExtDiagOnNetwork, network + 1));
            appendAddresses(warning, addresses);
        }
        // Here the total is a number of stations, with one warning per network however many of
        // them it has.
        total += found;
    }
    return total;
}

unsigned TrafficLightDataKeeper::BargraphBands(bool beyond, WarningList* list, unsigned icon) const
{
    struct Band {
        const char* name;
        bool upper;
        double lo1, hi1; // kind 1 (DP)
        double lo2, hi2; // kind 2 (PA)
    };
    // The near bands start at the lower limit and end just below the upper one. For a limit of
    // 1000, DP stations are found at 1000 to 1249 or 750 to 999, PA stations at 1000 to 1099 or
    // 900 to 999.
    static const Band nearBands[] = {
        {text::VoltageNearLower, false, 1.0, 1.25, 1.0, 1.1},
        {text::VoltageNearUpper, true, 0.75, 1.0, 0.9, 1.0},
    };
    // These bands join the near bands without a gap: a level equal to the upper limit is already
    // beyond it, one equal to the lower limit is still near. The factor 999.9 stands for an open
    // upper end.
    static const Band beyondBands[] = {
        {text::VoltageBelowLower, false, 0.0, 1.0, 0.0, 1.0},
        {text::VoltageAboveUpper, true, 1.0, 999.9, 1.0, 999.9},
    };
    unsigned total = 0;
    Guard guard(lock_);
    for (int slot = 0; slot < static_cast<int>(SlotCount); ++slot) {
        const SlotRecord& record = slots_[static_cast<std::size_t>(slot)];
        if (record.measurementKind != 1 && record.measurementKind != 2)
            continue;
        for (const Band& band : beyond ? beyondBands : nearBands) {
            const bool dp = record.measurementKind == 1;
            const std::int16_t limit = band.upper ? record.bargraphUpperLimit : record.bargraphLowerLimit;
            const auto& table = band.upper ? record.bargraph.upperChecked : record.bargraph.lowerChecked;
            std::vector<unsigned> stations;
            unsigned found = 0;
            for (unsigned address = 0; address < StationCount; ++address) {
                // The table holds signed 16-bit numbers but the level is meant unsigned: a stored
                // -25536 is read as 40000. The warning text below needs the same cast to show the
                // value that was judged.
                const auto value = static_cast<std::uint16_t>(table[address]);
                // A level of 0 has to be skipped explicitly, since the band below the lower limit
                // starts at 0 and would count each station without a level.
                if (value != 0 && InBand(value, limit, dp ? band.lo1 : band.lo2, dp ? band.hi1 : band.hi2)) {
                    ++found;
                    if (list)
                        stations.push_back(address);
                }
            }
            // Counts stations, while the list gets one warning per slot and band that names all of
            // them.
            total += found;
            if (found == 0 || !list)
                continue;
            std::string& warning = list->AddWarningText(
                icon, false, FormatTranslated(text::OnSlotAddresses, TranslateUiText(band.name).c_str(), slot + 1));
            for (std::size_t i = 0; i < stations.size(); ++i) {
                if (i > 0)
                    warning += ", ";
                warning += addressText(stations[i]);
                warning += FormatTranslated(text::StationMillivolts,
                                            static_cast<unsigned>(static_cast<std::uint16_t>(table[stations[i]])));
            }
        }
    }
    return total;
}

unsigned TrafficLightDataKeeper::VoltageNearLimits(WarningList* list, unsigned icon) const
{
    // Near and beyond never hold the same level for one limit: with an upper limit of 1000, 999 is
    // near and 1000 is beyond.
    return BargraphBands(false, list, icon);
}

unsigned TrafficLightDataKeeper::VoltageBeyondLimits(WarningList* list, unsigned icon) const
{
    return BargraphBands(true, list, icon);
}

unsigned TrafficLightDataKeeper::IdleBands(bool beyond, WarningList* list, unsigned icon) const
{
    unsigned total = 0;
    Guard guard(lock_);
    for (int slot = 0; slot < static_cast<int>(SlotCount); ++slot) {
        const SlotRecord& r = slots_[static_cast<std::size_t>(slot)];
        // The extremes are judged, not the latest reading: idle voltages of 950 and then 1050 keep
        // 950 as the lowest, so a lower limit of 1000 still gives a finding.
        const std::int64_t lowest = r.dpIdleLowest, highest = r.dpIdleHighest;
        const std::int64_t lower = r.dpIdleLowerLimit, upper = r.dpIdleUpperLimit;
        if (lower == 0 && upper == 0)
            continue; // a band of a zero limit holds nothing
        std::array<SlotCheck, 2> checks;
        // The lowest value is held against the lower limit and the highest against the upper one,
        // so a slot adds at most two findings. For a lower limit of 1000, 0 to 999 is below and
        // 1000 to 1099 is near.
        if (beyond)
            checks = {{{text::IdleBelowLower, lowest, lower, 0.0, 1.0, text::StationMillivolts},
                      {text::IdleAboveUpper, highest, upper, 1.0, 999.9, text::StationMillivolts}}};
        else
            checks = {{{text::IdleNearLower, lowest, lower, 1.0, 1.1, text::StationMillivolts},
                       {text::IdleNearUpper, highest, upper, 0.9, 1.0, text::StationMillivolts}}};
        total += reportSlotChecks(checks, slot, list, icon);
    }
    return total;
}

unsigned TrafficLightDataKeeper::IdleVoltageNearLimits(WarningList* list, unsigned icon) const
{
    return IdleBands(false, list, icon);
}

unsigned TrafficLightDataKeeper::IdleVoltageBeyondLimits(WarningList* list, unsigned icon) const
{
    return IdleBands(true, list, icon);
}

unsigned TrafficLightDataKeeper::PaBands(bool beyond, WarningList* list, unsigned icon) const
{
    unsigned total = 0;
    Guard guard(lock_);
    for (int slot = 0; slot < static_cast<int>(SlotCount); ++slot) {
        const SlotRecord& r = slots_[static_cast<std::size_t>(slot)];
        // Must name each limit used in the checks below; a limit missing here could make the slot
        // be skipped although one of its checks applies.
        if (r.paJitterLimit == 0 && r.paDcVoltageLowerLimit == 0 && r.paDcVoltageUpperLimit == 0 &&
            r.paDcNoiseLimit == 0 && r.paDcCurrentLimit == 0)
            continue; // a band of a zero limit holds nothing
        std::array<SlotCheck, 5> checks;
        // The factor -999.0 lets the lower voltage check find negative voltages as well: a lower
        // limit of 1000 gives a band from -999000 to 999.
        if (beyond)
            checks = {{
                {text::PaJitterAbove, r.paJitterHighest, r.paJitterLimit, 1.0, 999.9, text::Nanoseconds},
                // A negative lower limit turns this band round, so it can never hold a value.
                {text::PaDcVoltageBelow, r.paDcVoltageLowest, r.paDcVoltageLowerLimit, -999.0, 1.0,
                 text::SignedMillivolts, true},
                {text::PaDcVoltageAbove, r.paDcVoltageHighest, r.paDcVoltageUpperLimit, 1.0, 999.9,
                 text::SignedMillivolts, true},
                {text::PaDcNoiseAbove, r.paDcNoiseHighest, r.paDcNoiseLimit, 1.0, 999.9, text::StationMillivolts},
                {text::PaDcCurrentAbove, r.paDcCurrentHighest, r.paDcCurrentLimit, 1.0, 999.9,
                 text::StationMillivolts},
            }};
        else
            checks = {{
                {text::PaJitterNear, r.paJitterHighest, r.paJitterLimit, 0.9, 1.0, text::Nanoseconds},
                {text::PaDcVoltageNearLower, r.paDcVoltageLowest, r.paDcVoltageLowerLimit, 1.0, 1.1,
                 text::SignedMillivolts, true},
                {text::PaDcVoltageNearUpper, r.paDcVoltageHighest, r.paDcVoltageUpperLimit, 0.9, 1.0,
                 text::SignedMillivolts, true},
                {text::PaDcNoiseNear, r.paDcNoiseHighest, r.paDcNoiseLimit, 0.9, 1.0, text::StationMillivolts},
                {text::PaDcCurrentNear, r.paDcCurrentHighest, r.paDcCurrentLimit, 0.9, 1.0,
                 text::StationMillivolts},
            }};
        // Each check counts on its own, so a slot can add up to five findings and as many
        // warnings.
        total += reportSlotChecks(checks, slot, list, icon);
    }
    return total;
}

unsigned TrafficLightDataKeeper::PaNearLimits(WarningList* list, unsigned icon) const
{
    return PaBands(false, list, icon);
}

unsigned TrafficLightDataKeeper::PaBeyondLimits(WarningList* list, unsigned icon) const
{
    return PaBands(true, list, icon);
}

// Returns the state itself, not a number of findings, so the result can be -1 and must not be
// added to the counts of the other rules. Only state 1 writes a warning.
int TrafficLightDataKeeper::MaintenanceWarning(WarningList* list, unsigned icon) const
{
    // Read once through the locking getter, so the warning and the returned state agree even if
    // another thread sets a new state meanwhile.
    const int state = GetMaintenanceState();
    if (state == 1 && list)
        list->AddWarningText(icon, false, TranslateUiText(text::MaintenanceMode));
    return state;
}

} // namespace monitor
