#include "monitor/core/LightRules.h"

#include "monitor/base/PasswordConstants.h"
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/TranslatedText.h"

namespace monitor {

int GetLightState(const TrafficLightDataKeeper& keeper, const PollingCounters& counters, bool ignoreSyncs,
                  WarningList* list)
{
    // In maintenance mode the user sees only that; the colour is still judged from the data.
    WarningList* findings = keeper.MaintenanceWarning(list, WarningIconMaintenance) == 1 ? nullptr : list;

    int red = 0;
    red += keeper.StatisticWarnings(StatisticIllegals, findings, WarningIconRed) > 0;
    red += keeper.StatisticWarnings(StatisticSlavesLost, findings, WarningIconRed) > 0;
    red += keeper.VoltageBeyondLimits(findings, WarningIconRed) > 0;
    red += keeper.PaBeyondLimits(findings, WarningIconRed) > 0;
    red += keeper.IdleVoltageBeyondLimits(findings, WarningIconRed) > 0;

    int orange = 0;
    if (!ignoreSyncs)
        orange += keeper.StatisticWarnings(StatisticSyncs, findings, WarningIconOrange) > 0;
    orange += keeper.StatisticWarnings(StatisticRepeats, findings, WarningIconOrange) > 0;
    orange += keeper.ExtDiagWarnings(findings, WarningIconOrange) > 0;
    orange += keeper.VoltageNearLimits(findings, WarningIconOrange) > 0;
    orange += keeper.PaNearLimits(findings, WarningIconOrange) > 0;
    orange += keeper.IdleVoltageNearLimits(findings, WarningIconOrange) > 0;

    if (counters.completedCycles == 0)
        return LightGrey;
    if (red > 0)
        return LightRed;
    if (orange > 0)
        return LightOrange;
    return counters.successfulSteps > 0 ? LightGreen : LightGrey;
}

int GetSystemWarnings(const TrafficLightDataKeeper& keeper, const PollingCounters& counters,
                      bool ignoreSystemWarnings, WarningList* list)
{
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
    if (counters.cyclesSinceClear > 1 && keeper.CountRepeaterSlots() != keeper.CountBargraphSlots()) {
        ++count;
        if (list)
            list->AddWarningText(WarningIconSystem, ignoreSystemWarnings,
                                 TranslateUiText(text::RepeatersWithoutMeasurement));
    }
    return count;
}

} // namespace monitor
