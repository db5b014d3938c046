/*
 * Checks the rules that turn stored measurements into warning counts, warning texts and a light
 * colour, without any network or polling thread. Values go into a TrafficLightDataKeeper, whose
 * checks are then asked either with a null list, for the count alone, or with a WarningList that
 * also collects the texts. Two tables probe the edges of the limit bands for bar graphs and for
 * slot measurements. The light rules then combine a keeper with PollingCounters, and a last group
 * checks that the short evaluation agrees with the full one and that the keeper's version follows
 * its changes.
 */
#include "monitor/base/TextTranslation.h"
#include "monitor/core/LightRules.h"
#include "monitor/core/TrafficLightDataKeeper.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace monitor;

// Slots and networks count from 0 in calls but from 1 in the warning texts, so this one appears
// there as slot 4.
constexpr int Slot = 3;

// Puts the value into the plain, the lower-checked and the upper-checked levels, so that the
// checks of both limits see the same station. All other addresses stay 0, which counts as no
// station.
BargraphRecord oneStation(unsigned address, std::int16_t value)
{
    BargraphRecord record;
    record.count = 1;
    record.levels[address] = value;
    record.lowerChecked[address] = value;
    record.upperChecked[address] = value;
    return record;
}

struct BargraphCase {
    const char* name;
    // Selects how wide the near bands are. With kind 1 a lower limit of 400 gives 400 to 499 and
    // an upper limit of 1000 starts at 750; with kind 2 the same limits give 400 to 439 and start
    // at 900. Kind 0 has no checks at all.
    int kind;
    std::int16_t lowerLimit;
    std::int16_t upperLimit;
    std::int16_t value;
    // Expected numbers of stations. The two bands exclude each other: a value equal to the lower
    // limit is still near, while one equal to the upper limit is already beyond.
    unsigned near;
    unsigned beyond;
};

// Lower checks use the lower limit, upper checks the upper one; each station value is compared
// against both, so the other limit is kept far away (or 0, which has no band).
const BargraphCase bargraphCases[] = {
    {"kind1_near_lower_top_edge", 1, 400, 0, 499, 1, 0},
    {"kind1_near_lower_ends_below_125_percent", 1, 400, 0, 500, 0, 0},
    {"kind1_near_lower_bottom_edge", 1, 400, 0, 400, 1, 0},
    {"kind1_below_lower", 1, 400, 0, 399, 0, 1},
    {"kind2_near_lower_ends_below_110_percent", 2, 400, 0, 440, 0, 0},
    {"kind2_near_lower", 2, 400, 0, 439, 1, 0},
    {"kind2_near_upper_bottom_edge", 2, 0, 1000, 900, 1, 0},
    {"kind2_near_upper_starts_at_90_percent", 2, 0, 1000, 899, 0, 0},
    {"kind2_upper_limit_is_above", 2, 0, 1000, 1000, 0, 1},
    {"kind1_near_upper_starts_at_75_percent", 1, 0, 1000, 750, 1, 0},
    {"kind1_below_near_upper", 1, 0, 1000, 749, 0, 0},
    {"zero_value_is_no_station", 1, 400, 1000, 0, 0, 0},
    {"slot_without_measurement_kind", 0, 400, 0, 399, 0, 0},
    {"values_compared_unsigned", 1, 400, 1000, -1, 0, 1}, // 65535 mV: above the upper limit
};

// googletest finds this overload through the argument's namespace and prints the case name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const BargraphCase& c, std::ostream* out) { *out << c.name; }

class BargraphBands : public testing::TestWithParam<BargraphCase> {};

TEST_P(BargraphBands, CountsStationsInTheBandsOfTheSlotsKind)
{
    const BargraphCase& c = GetParam();
    TrafficLightDataKeeper keeper;
    // Type byte 0 stores no idle measurement but still sets the slot's kind, which is what the bar
    // graph checks go by.
    ASSERT_EQ(keeper.StoreDpMeasurement(Slot, 0, c.kind, {}), 0);
    ASSERT_EQ(keeper.PutModuleBargraph(Slot, oneStation(5, c.value), c.lowerLimit, c.upperLimit), 0);
    EXPECT_EQ(keeper.VoltageNearLimits(nullptr, WarningIconOrange), c.near);
    EXPECT_EQ(keeper.VoltageBeyondLimits(nullptr, WarningIconRed), c.beyond);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BargraphBands, testing::ValuesIn(bargraphCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlotCase {
    const char* name;
    // Chooses which of the two records the test stores; the other one is left empty in the table
    // and is not used.
    bool pa;
    DpMeasurementRecord dp;
    PaMeasurementRecord paRecord;
    unsigned near;
    unsigned beyond;
};

// Takes a plain function pointer, so only lambdas without captures fit. Fields that are not set
// keep their defaults, and the table counts on a limit left at its default giving no finding.
PaMeasurementRecord paWith(void (*set)(PaMeasurementRecord&))
{
    PaMeasurementRecord record;
    set(record);
    return record;
}

// The DP values are lower limit, upper limit and measured value. Near bands are 10 percent wide
// here: 1000 gives 1000 to 1099, and 5000 starts at 4500. This holds although the DP cases are
// stored as kind 1, whose bar graph band would reach 25 percent.
const SlotCase slotCases[] = {
    {"idle_near_lower", false, {1000, 0, 1099}, {}, 1, 0},
    {"idle_above_near_lower", false, {1000, 0, 1100}, {}, 0, 0},
    {"idle_below_lower", false, {1000, 0, 999}, {}, 0, 1},
    {"idle_near_upper", false, {0, 5000, 4500}, {}, 1, 0},
    {"idle_at_upper_is_above", false, {0, 5000, 5000}, {}, 0, 1},
    {"pa_jitter_near", true, {}, paWith([](PaMeasurementRecord& r) { r.jitterLimit = 100; r.jitter = 90; }), 1, 0},
    {"pa_jitter_above", true, {}, paWith([](PaMeasurementRecord& r) { r.jitterLimit = 100; r.jitter = 100; }), 0, 1},
    {"pa_dc_voltage_below", true, {},
     paWith([](PaMeasurementRecord& r) { r.dcVoltageLowerLimit = 9000; r.dcVoltage = 8999; }), 0, 1},
    {"pa_dc_voltage_near_lower", true, {},
     paWith([](PaMeasurementRecord& r) { r.dcVoltageLowerLimit = 9000; r.dcVoltage = 9899; }), 1, 0},
    // As the rules stand, a negative lower limit turns the below-limit band round: never a finding.
    {"pa_negative_lower_limit_never_reports_below", true, {},
     paWith([](PaMeasurementRecord& r) { r.dcVoltageLowerLimit = -100; r.dcVoltage = -20000; }), 0, 0},
    {"pa_dc_current_above", true, {},
     paWith([](PaMeasurementRecord& r) { r.dcCurrentLimit = 20; r.dcCurrent = 21; }), 0, 1},
    {"pa_dc_noise_near", true, {}, paWith([](PaMeasurementRecord& r) { r.dcNoiseLimit = 50; r.dcNoise = 45; }), 1, 0},
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

class SlotBands : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotBands, CountsOneFindingPerSlotAndCheck)
{
    const SlotCase& c = GetParam();
    TrafficLightDataKeeper keeper;
    // The top bit in 0x80 marks the measurement as present; without it nothing would be kept.
    // googletest's assertions are built to stand unbraced between if and else.
    if (c.pa)
        ASSERT_EQ(keeper.StorePaMeasurement(Slot, 0x80, 2, c.paRecord), 0);
    else
        ASSERT_EQ(keeper.StoreDpMeasurement(Slot, 0x80, 1, c.dp), 0);
    // Only one of the two records was stored, so the check for the other kind adds 0 and the sum
    // is the finding of the case.
    EXPECT_EQ(keeper.IdleVoltageNearLimits(nullptr, 2) + keeper.PaNearLimits(nullptr, 2), c.near);
    EXPECT_EQ(keeper.IdleVoltageBeyondLimits(nullptr, 3) + keeper.PaBeyondLimits(nullptr, 3), c.beyond);
}

INSTANTIATE_TEST_SUITE_P(Table, SlotBands, testing::ValuesIn(slotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrafficLightDataKeeper, TypeByteWithoutTopBitClearsTheMeasurementAndItsFindings)
{
    TrafficLightDataKeeper keeper;
    keeper.StoreDpMeasurement(Slot, 0x80, 1, {1000, 5000, 999});
    ASSERT_EQ(keeper.IdleVoltageBeyondLimits(nullptr, 3), 1u);
    // Same limits and value as before, so only the type byte can be the cause of the finding going
    // away.
    keeper.StoreDpMeasurement(Slot, 0x00, 1, {1000, 5000, 999});
    SlotRecord record;
    ASSERT_EQ(keeper.GetSlotRecord(Slot, record), 0);
    EXPECT_EQ(record.dpIdleLowerLimit, 0u);
    EXPECT_EQ(record.dpIdleLowest, 0u);
    EXPECT_EQ(keeper.IdleVoltageBeyondLimits(nullptr, 3), 0u);
}

// The values 3000, 900 and 3000 leave 900 as lowest and 3000 as highest. An empty slot reads 0, so
// the first measurement has to replace that 0 rather than be compared with it, or the lowest would
// never leave 0.
TEST(TrafficLightDataKeeper, RunningValuesMoveOutwardOnlyUntilCleared)
{
    TrafficLightDataKeeper keeper;
    keeper.StoreDpMeasurement(0, 0x80, 1, {1000, 5000, 3000});
    keeper.StoreDpMeasurement(0, 0x80, 1, {1000, 5000, 900});
    keeper.StoreDpMeasurement(0, 0x80, 1, {1000, 5000, 3000});
    SlotRecord record;
    keeper.GetSlotRecord(0, record);
    EXPECT_EQ(record.dpIdleLowest, 900u);
    EXPECT_EQ(record.dpIdleHighest, 3000u);
    keeper.ClearAll();
    keeper.GetSlotRecord(0, record);
    EXPECT_EQ(record.dpIdleLowest, 0u);
}

// Each kind of refusal has its own code: -1 for a network or slot outside the table, -2 for
// missing values and -3 for a count of 0. Network 4 is the first one refused, as network 3 is used
// further down.
TEST(TrafficLightDataKeeper, RefusesSlotsNetworksAndMissingValues)
{
    TrafficLightDataKeeper keeper;
    const std::array<std::int32_t, 128> values{};
    EXPECT_EQ(keeper.PutStatistic(4, StatisticSyncs, values.data(), 128), -1);
    EXPECT_EQ(keeper.PutStatistic(0, StatisticSyncs, nullptr, 128), -2);
    EXPECT_EQ(keeper.PutStatistic(0, StatisticSyncs, values.data(), 0), -3);
    EXPECT_EQ(keeper.PutLivelist(-1, values.data(), 128), -1);
    EXPECT_EQ(keeper.SetSlotStatus(10, 0x80, 0), -1);
    EXPECT_EQ(keeper.PutModuleBargraph(-1, {}, 0, 0), -1);
    EXPECT_FALSE(keeper.HasBargraph(10));
}

TEST(TrafficLightDataKeeper, CountsFollowEveryStoreAndClearAll)
{
    TrafficLightDataKeeper keeper;
    std::array<std::int32_t, 128> syncs{};
    syncs[4] = 3;
    syncs[100] = 2;
    keeper.PutStatistic(1, StatisticSyncs, syncs.data(), syncs.size());
    // Statistics add up events and not stations: 3 at station 4 and 2 at station 100 make 5.
    EXPECT_EQ(keeper.StatisticWarnings(StatisticSyncs, nullptr, WarningIconOrange), 5);
    const std::array<std::int32_t, 8> head{};
    keeper.PutStatistic(1, StatisticSyncs, head.data(), head.size()); // replaces stations 0..7 only
    // Station 4 lies within the 8 zeros just stored and loses its 3; station 100 lies behind them
    // and keeps its 2.
    EXPECT_EQ(keeper.StatisticWarnings(StatisticSyncs, nullptr, WarningIconOrange), 2);
    EXPECT_EQ(keeper.StatisticWarnings(StatisticRepeats, nullptr, WarningIconOrange), 0);

    std::array<std::int32_t, 128> live{};
    live[9] = 0x40;
    live[10] = 0x40 | 0x02;
    live[11] = 0x02;
    keeper.PutLivelist(3, live.data(), live.size());
    // Only bit 0x40 counts, whatever else is set: stations 9 and 10 have it, station 11 with 0x02
    // alone does not. Unlike the syncs this counts stations.
    EXPECT_EQ(keeper.ExtDiagWarnings(nullptr, WarningIconOrange), 2u);
    live[9] = 0;
    keeper.PutLivelist(3, live.data(), live.size());
    EXPECT_EQ(keeper.ExtDiagWarnings(nullptr, WarningIconOrange), 1u);

    keeper.ClearAll();
    EXPECT_EQ(keeper.StatisticWarnings(StatisticSyncs, nullptr, WarningIconOrange), 0);
    EXPECT_EQ(keeper.ExtDiagWarnings(nullptr, WarningIconOrange), 0u);
    // Asked once more with a list, since the path that builds texts must agree with the plain
    // count and add no entry for a count of 0.
    WarningList list;
    EXPECT_EQ(keeper.StatisticWarnings(StatisticSyncs, &list, WarningIconOrange), 0);
    EXPECT_EQ(list.Count(), 0u);
}

// Addresses appear in ascending order whatever the order of storing, and 127 is written as
// "other".
TEST(TrafficLightDataKeeper, WarningTextsListAddressesAndCallHighStationsOther)
{
    TrafficLightDataKeeper keeper;
    std::array<std::int32_t, 128> syncs{};
    syncs[17] = 2;
    syncs[3] = 1;
    syncs[127] = 1;
    keeper.PutStatistic(1, StatisticSyncs, syncs.data(), syncs.size());
    std::array<std::int32_t, 128> live{};
    live[9] = 0x40 | 0x02;
    keeper.PutLivelist(0, live.data(), live.size());
    keeper.StoreDpMeasurement(Slot, 0, 1, {});
    // 300 lies below the lower limit of 400, and the slot was just given kind 1, without which the
    // bar graph would not be checked.
    keeper.PutModuleBargraph(Slot, oneStation(127, 300), 400, 0);

    WarningList list;
    // The return value is the sum 1 + 2 + 1 of the three stations, yet the list gets a single
    // entry for the whole network.
    EXPECT_EQ(keeper.StatisticWarnings(StatisticSyncs, &list, WarningIconOrange), 4);
    EXPECT_EQ(keeper.ExtDiagWarnings(&list, WarningIconOrange), 1u);
    EXPECT_EQ(keeper.VoltageBeyondLimits(&list, WarningIconRed), 1u);
    // One entry for each of the three checks, in the order in which they were called on the same
    // list.
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Item(0).text, "Syncs on network 2, on address: 3, 17, other");
    EXPECT_EQ(list.Item(1).text,
              "Slaves have indicated critical diagnosis (Ext-Diag bit set) on network 1, on address: 9");
    EXPECT_EQ(list.Item(2).text, "Voltage below lower limit on slot 4, on address: other (300 mV)");
    EXPECT_EQ(list.Item(2).iconIndex, WarningIconRed);

    PaMeasurementRecord pa;
    pa.dcVoltageLowerLimit = 9000;
    // PA voltages are signed: -5 is below 9000 and is printed as -5, whereas a bar graph value of
    // -1 is taken as 65535.
    pa.dcVoltage = -5;
    keeper.StorePaMeasurement(0, 0x80, 2, pa);
    WarningList paList;
    EXPECT_EQ(keeper.PaBeyondLimits(&paList, WarningIconRed), 1u);
    EXPECT_EQ(paList.Item(0).text, "PA DC-Voltage below lower limit on slot 1 (-5 mV)");
}

TEST(TrafficLightDataKeeper, TranslatedFormatIsUsedOnlyWithMatchingConversions)
{
    TrafficLightDataKeeper keeper;
    keeper.StoreDpMeasurement(0, 0x80, 1, {1000, 0, 999});
    // Translates just the one format and returns any other text unchanged, so a difference in the
    // result can only come from that format. The stored 999 against a limit of 1000 makes sure
    // that there is an entry to read in each run.
    const auto run = [&](const std::string& translatedSlotFormat) {
        SetTextTranslation([translatedSlotFormat](const std::string& text) {
            return text == "%s on slot %u" ? translatedSlotFormat : text;
        });
        WarningList list;
        keeper.IdleVoltageBeyondLimits(&list, 3);
        // The translation is set globally, so it has to be taken back or it would reach the tests
        // that follow. The entry's text was already composed during the check and keeps its
        // translation.
        SetTextTranslation(nullptr);
        return list.Item(0).text;
    };
    EXPECT_EQ(run("%s auf Steckplatz %u"), "Idle voltage below lower limit auf Steckplatz 1 (999 mV)");
    // The translation has %s where the number needs %u, and a %n besides. Printing with it would
    // treat 1 as a pointer and write through another, so the original format has to be used.
    EXPECT_EQ(run("%s auf Steckplatz %s%n"), "Idle voltage below lower limit on slot 1 (999 mV)");
}

// Starting point of the light tests: an empty keeper and counters that together give green, so
// each test changes only what it is about.
struct LightFixture {
    TrafficLightDataKeeper keeper;
    // A connected device without connect failures and with polling under way. The values are given
    // by position, so their order must follow the fields of PollingCounters.
    PollingCounters counters{0, 5, 0, 1, 1, true};

    // Index 1 is network 2 in the texts. On its own this finding gives orange.
    void syncsOnNetwork2()
    {
        std::array<std::int32_t, 128> values{};
        values[4] = 3;
        keeper.PutStatistic(1, StatisticSyncs, values.data(), values.size());
    }
    // On its own this finding gives red, which outweighs the orange of the syncs when both are
    // present.
    void illegals()
    {
        std::array<std::int32_t, 128> values{};
        values[8] = 1;
        keeper.PutStatistic(0, StatisticIllegals, values.data(), values.size());
    }
};

TEST(LightRules, GreyUntilTheFirstCycleEvenWithFaults)
{
    LightFixture f;
    f.illegals();
    // Only the cycle count changes between the two checks; the fault is in the keeper throughout,
    // so grey has to win over red until a cycle is complete.
    f.counters.completedCycles = 0;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, nullptr), LightGrey);
    f.counters.completedCycles = 1;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, nullptr), LightRed);
}

TEST(LightRules, SyncsAreOrangeUnlessIgnored)
{
    LightFixture f;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, nullptr), LightGreen);
    f.syncsOnNetwork2();
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, nullptr), LightOrange);
    EXPECT_EQ(GetLightState(f.keeper, f.counters, true, nullptr), LightGreen);
    // Without a successful step the light is grey too, even though the cycle count is still the
    // fixture's.
    f.counters.successfulSteps = 0;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, true, nullptr), LightGrey);
}

// The same faults are judged twice. Outside maintenance they give red and two texts; in
// maintenance the colour stays red but the list shrinks to the maintenance entry, so colour and
// list must not be derived from each other.
TEST(LightRules, MaintenanceListsOnlyItselfButTheColourStillCounts)
{
    LightFixture f;
    f.illegals();
    f.syncsOnNetwork2();
    WarningList list;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, &list), LightRed);
    EXPECT_EQ(list.Count(), 2u);

    f.keeper.SetMaintenanceState(1);
    WarningList maintenance;
    EXPECT_EQ(GetLightState(f.keeper, f.counters, false, &maintenance), LightRed);
    ASSERT_EQ(maintenance.Count(), 1u);
    EXPECT_EQ(maintenance.Item(0).iconIndex, WarningIconMaintenance);
    EXPECT_EQ(maintenance.Item(0).text, "This device is in maintenance mode: Profibus diagnostics disabled.");
}

TEST(LightRules, SystemWarningsCarryTheIgnoreFlag)
{
    LightFixture f;
    f.counters.failedSteps = 3;
    f.counters.cyclesSinceClear = 2;
    f.keeper.SetSlotStatus(0, 0x80, 0); // a repeater without bar graph
    WarningList list;
    // The true passed here does not lower the count of 2; it only marks the entries as ignored.
    EXPECT_EQ(GetSystemWarnings(f.keeper, f.counters, true, &list), 2);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Item(0).text, "Some transactions with the ZanDrolix failed: 3 since last connect.");
    EXPECT_EQ(list.Item(1).text, "Not all repeaters have physical measurement capabilities.");
    EXPECT_TRUE(list.Item(1).ignored);
    EXPECT_EQ(list.Item(1).iconIndex, WarningIconSystem);

    // Two connect failures and no connection. The repeater is still in the keeper, yet the failed
    // connection is the only warning, so it takes the place of the others.
    f.counters = PollingCounters{2, 0, 0, 0, 0, false};
    WarningList unreachable;
    EXPECT_EQ(GetSystemWarnings(f.keeper, f.counters, false, &unreachable), 1);
    EXPECT_EQ(unreachable.Item(0).text, "Unable to connect to the device (2 attempts)");
    // A single failure is not reported yet; the warning needs the second one.
    f.counters.connectFailures = 1;
    EXPECT_EQ(GetSystemWarnings(f.keeper, f.counters, false, nullptr), 0);
}


// JudgeKeeper reduces a keeper to findings, from which colour and warning count can be worked out
// without going through the keeper again. Each case compares that short way with the direct one,
// so a rule changed in one place only shows up here.
TEST(LightRules, FindingsWithoutTextsAnswerAsTheRulesDo)
{
    struct Case {
        const char* what;
        std::function<void(LightFixture&)> setUp;
    };
    const std::vector<Case> cases{
        {"nothing found", [](LightFixture&) {}},
        {"illegals", [](LightFixture& f) { f.illegals(); }},
        {"syncs", [](LightFixture& f) { f.syncsOnNetwork2(); }},
        {"not a cycle yet", [](LightFixture& f) { f.illegals(); f.counters.completedCycles = 0; }},
        {"no step yet", [](LightFixture& f) { f.counters.successfulSteps = 0; }},
        {"repeater without bar graph", [](LightFixture& f) {
             f.keeper.SetSlotStatus(0, 0x80, 0);
             f.counters.cyclesSinceClear = 2;
         }},
        {"unreachable with failed steps", [](LightFixture& f) {
             f.counters.connectFailures = 2;
             f.counters.connected = false;
             f.counters.failedSteps = 1;
         }},
        {"maintenance with faults", [](LightFixture& f) { f.illegals(); f.keeper.SetMaintenanceState(1); }},
    };
    for (const Case& c : cases) {
        for (const bool ignoreSyncs : {false, true}) {
            // A new fixture for each round, because setUp changes both keeper and counters and the
            // cases must not add up.
            LightFixture f;
            c.setUp(f);
            const KeeperFindings found = JudgeKeeper(f.keeper, ignoreSyncs);
            EXPECT_EQ(LightColour(found, f.counters), GetLightState(f.keeper, f.counters, ignoreSyncs, nullptr))
                << c.what << ", ignoreSyncs " << ignoreSyncs;
            // The direct count is taken with false in both rounds, so the findings judged with
            // ignored syncs must lead to the same number of system warnings.
            EXPECT_EQ(CountSystemWarnings(found, f.counters), GetSystemWarnings(f.keeper, f.counters, false, nullptr))
                << c.what;
        }
    }
}

// The steps share one keeper and run in order, and each "same" step repeats the store just before
// it. Moving or removing a step therefore changes what the next one is expected to do.
TEST(TrafficLightKeeper, VersionMovesWithEveryChangeAndOnlyThen)
{
    TrafficLightDataKeeper keeper;
    std::array<std::int32_t, 128> values{};
    values[4] = 2;
    BargraphRecord bargraph = oneStation(5, 450);
    PaMeasurementRecord pa;
    pa.jitter = 7;
    struct Step {
        const char* what;
        // The stores capture the local values by reference, so the step that raises one level from
        // 450 to 451 alters the bar graph for the steps after it.
        std::function<void()> store;
        bool changes;
    };
    const std::vector<Step> steps{
        {"a statistic", [&] { keeper.PutStatistic(1, StatisticSyncs, values.data(), values.size()); }, true},
        {"the same statistic", [&] { keeper.PutStatistic(1, StatisticSyncs, values.data(), values.size()); }, false},
        {"a live list", [&] { keeper.PutLivelist(0, values.data(), values.size()); }, true},
        {"the same live list", [&] { keeper.PutLivelist(0, values.data(), values.size()); }, false},
        {"a slot status", [&] { keeper.SetSlotStatus(Slot, 0x80, 0); }, true},
        {"the same slot status", [&] { keeper.SetSlotStatus(Slot, 0x80, 0); }, false},
        {"a bar graph", [&] { keeper.PutModuleBargraph(Slot, bargraph, 400, 900); }, true},
        {"the same bar graph", [&] { keeper.PutModuleBargraph(Slot, bargraph, 400, 900); }, false},
        {"one level of it", [&] { bargraph.upperChecked[5] = 451; keeper.PutModuleBargraph(Slot, bargraph, 400, 900); },
         true},
        {"bar graph limits", [&] { keeper.PutModuleBargraphLimits(Slot, 1, 400, 901); }, true},
        {"a PA measurement", [&] { keeper.StorePaMeasurement(Slot, 0x80, 2, pa); }, true},
        {"the same PA measurement", [&] { keeper.StorePaMeasurement(Slot, 0x80, 2, pa); }, false},
        {"a DP measurement", [&] { keeper.StoreDpMeasurement(Slot, 0x80, 1, DpMeasurementRecord{300, 900, 500}); },
         true},
        {"maintenance on", [&] { keeper.SetMaintenanceState(1); }, true},
        {"maintenance on again", [&] { keeper.SetMaintenanceState(1); }, false},
        {"a slot outside the table", [&] { keeper.SetSlotStatus(12, 0x80, 0); }, false},
        {"everything cleared", [&] { keeper.ClearAll(); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = keeper.Version();
        step.store();
        // Only a difference is asked for, not how far the version moves, so a store may raise it
        // by more than one.
        EXPECT_EQ(keeper.Version() != before, step.changes) << step.what;
    }
}

} // namespace
