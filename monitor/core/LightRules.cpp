/*
 * Turns a station's collected data and polling counters into a light colour and a number of system
 * warnings. Each result can be had in two ways: JudgeKeeper's findings feed LightColour and
 * CountSystemWarnings without producing texts, while GetLightState and GetSystemWarnings read the
 * keeper directly and can fill a warning list. Both ways have to apply the same conditions, or the
 * light and the list would disagree.
 */
#include "monitor/core/LightRules.h"

#include "monitor/base/PasswordConstants.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/TranslatedText.h"

namespace monitor {

namespace {

KeeperFindings judgeRules(const TrafficLightDataKeeper& keeper, bool ignoreSyncs, WarningList* findings)
{
    // Each rule adds at most 1, however many warnings it reports, so red and orange count rules
    // that fired. Every rule is called even after one has fired, because each may add its own
    // entries to the list.
    KeeperFindings found;
    found.red += keeper.StatisticWarnings(StatisticIllegals, findings, WarningIconRed) > 0;
    found.red += keeper.StatisticWarnings(StatisticSlavesLost, findings, WarningIconRed) > 0;
    found.red += keeper.VoltageBeyondLimits(findings, WarningIconRed) > 0;
    found.red += keeper.PaBeyondLimits(findings, WarningIconRed) > 0;
    found.red += keeper.IdleVoltageBeyondLimits(findings, WarningIconRed) > 0;

    if (!ignoreSyncs)
        found.orange += keeper.StatisticWarnings(StatisticSyncs, findings, WarningIconOrange) > 0;
    found.orange += keeper.StatisticWarnings(StatisticRepeats, findings, WarningIconOrange) > 0;
    found.orange += keeper.ExtDiagWarnings(findings, WarningIconOrange) > 0;
    found.orange += keeper.VoltageNearLimits(findings, WarningIconOrange) > 0;
    found.orange += keeper.PaNearLimits(findings, WarningIconOrange) > 0;
    found.orange += keeper.IdleVoltageNearLimits(findings, WarningIconOrange) > 0;
    return found;
}

// True whenever the two slot counts differ, in either direction.
bool repeatersWithoutMeasurement(const TrafficLightDataKeeper& keeper)
{
    return keeper.CountRepeaterSlots() != keeper.CountBargraphSlots();
}

} // namespace

KeeperFindings JudgeKeeper(const TrafficLightDataKeeper& keeper, bool ignoreSyncs)
{
    KeeperFindings found = judgeRules(keeper, ignoreSyncs, nullptr);
    // judgeRules leaves this flag alone, so findings meant for CountSystemWarnings have to come
    // from here.
    found.repeatersWithoutMeasurement = repeatersWithoutMeasurement(keeper);
    return found;
}

// The order sets the priority: no completed cycle means grey whatever was found, then red beats
// orange. With red 1 and orange 3 the light is red. Without findings it is green only if at least
// one step succeeded.
int LightColour(const KeeperFindings& findings, const PollingCounters& counters)
{
    if (counters.completedCycles == 0)
        return LightGrey;
    if (findings.red > 0)
        return LightRed;
    if (findings.orange > 0)
        return LightOrange;
    return counters.successfulSteps > 0 ? LightGreen : LightGrey;
}

// Counts the conditions that GetSystemWarnings reports, without building texts; a condition
// changed in one must be changed in the other. A single connect failure does not count, nor do
// several once the station is connected again.
int CountSystemWarnings(const KeeperFindings& findings, const PollingCounters& counters)
{
    int count = 0;
    count += counters.connectFailures > 1 && !counters.connected ? 1 : 0;
    count += counters.failedSteps > 0 ? 1 : 0;
    count += counters.passwordTooLong ? 1 : 0;
    count += counters.cyclesSinceClear > 1 && findings.repeatersWithoutMeasurement ? 1 : 0;
    return count;
}

int GetLightState(const TrafficLightDataKeeper& keeper, const PollingCounters& counters, bool ignoreSyncs,
                  WarningList* list)
{
    // In maintenance mode the user sees only that; the colour is still judged from the data.
    WarningList* findings = keeper.MaintenanceWarning(list, WarningIconMaintenance) == 1 ? nullptr : list;
    // A null list silences the rules' texts but not their counts, so the colour is the same with
    // or without a list.
    return LightColour(judgeRules(keeper, ignoreSyncs, findings), counters);
}

int GetSystemWarnings(const TrafficLightDataKeeper& keeper, const PollingCounters& counters,
                      bool ignoreSystemWarnings, WarningList* list)
{
    // The count does not depend on the list or on ignoreSystemWarnings, which is only handed on
    // with each entry. Two failed steps while connected, with nothing else wrong, give a count of
    // 1.
    int count = 0;
    if (counters.connectFailures > 1 && !counters.connected) {
        ++count;
        if (list)
            list->AddWarningText(WarningIconSystem, ignoreSystemWarnings,
                                 FormatTranslated(text::UnableToConnect, counters.connectFailures));
    }
    if (counters.failedSteps > 0) {
        ++count;
        if (list)
            list->AddWarningText(WarningIconSystem, ignoreSystemWarnings,
                                 FormatTranslated(text::FailedTransactions, counters.failedSteps));
    }
    if (counters.passwordTooLong) {
        ++count;
        if (list)
            list->AddWarningText(WarningIconSystem, ignoreSystemWarnings,
                                 FormatTranslated(text::PasswordTooLong, static_cast<unsigned>(kMaxCookiePassword)));
    }
    // Missing measurements are reported only from the second cycle after a clear.
    if (counters.cyclesSinceClear > 1 && repeatersWithoutMeasurement(keeper)) {
        ++count;
        if (list)
            list->AddWarningText(WarningIconSystem, ignoreSystemWarnings,
                                 TranslateUiText(text::RepeatersWithoutMeasurement));
    }
    return count;
}

} // namespace monitor
