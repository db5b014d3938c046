/*
 * Checks a set of time counters, kept in milliseconds under numeric ids, and the texts made from
 * them: durations, and shares of the total. Time has to be added under an id that AddCounter
 * accepted earlier, or it is dropped. The last test replaces the texts through the process-wide
 * translation hook and clears it at the end.
 */
#include "monitor/base/TextTranslation.h"
#include "monitor/base/TimeCounter.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kSecond = 1000;
constexpr std::uint64_t kDay = 24 * 3600 * kSecond;

TEST(TimeCounter, DurationTexts)
{
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    // Milliseconds are cut off, not rounded, so 59.999 s shows as 0:00:59. One day has its own
    // singular text, and from 100 days on a fixed text replaces the time.
    const Case cases[] = {
        {0, "0 Days, 0:00:00"},
        {kDay + 3600 * kSecond + 61 * kSecond, "1 Day, 1:01:01"},
        {kDay - 1, "0 Days, 23:59:59"},
        {2 * kDay + 59 * kSecond + 999, "2 Days, 0:00:59"},
        {99 * kDay + kDay - 1, "99 Days, 23:59:59"},
        {100 * kDay, ">99 Days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitor::TimeCounter::FormatDuration(c.ms), c.text) << c.ms;
}

TEST(TimeCounter, CountersSharesAndReset)
{
    monitor::TimeCounter counter;
    EXPECT_EQ(counter.AddCounter(1), 0);
    EXPECT_EQ(counter.AddCounter(2), 0);
    // An id can be added once; the repeat is refused.
    EXPECT_EQ(counter.AddCounter(2), -1);
    EXPECT_EQ(counter.AddCounter(3), 0);

    std::string text;
    EXPECT_EQ(counter.FormatPercentage(1, text), 0);
    // With a total of zero there is no share to calculate.
    EXPECT_EQ(text, "N/A");
    EXPECT_EQ(counter.FormatTotal(text), 0);
    EXPECT_EQ(text, "0 Days, 0:00:00");

    counter.AddTime(1, 3 * kSecond);
    counter.AddTime(3, kSecond);
    counter.AddTime(7, kSecond);  // no counter: ignored
    // The second for id 7 is not part of the total, which would otherwise be 5 s and make the
    // first share 60%.
    EXPECT_EQ(counter.Total(), 4 * kSecond);
    counter.FormatPercentage(1, text);
    EXPECT_EQ(text, "75.0%");
    counter.FormatPercentage(2, text);
    EXPECT_EQ(text, "0.0%");
    counter.FormatPercentage(3, text);
    EXPECT_EQ(text, "25.0%");
    EXPECT_EQ(counter.FormatPercentage(9, text), -1);
    EXPECT_EQ(counter.FormatTime(9, text), -1);
    EXPECT_EQ(counter.FormatTime(1, text), 0);
    EXPECT_EQ(text, "0 Days, 0:00:03");

    counter.ResetAll();
    EXPECT_EQ(counter.Total(), 0u);
    EXPECT_EQ(counter.FormatTime(2, text), 0);  // the counters stay
    EXPECT_EQ(counter.AddCounter(2), -1);
}

TEST(TimeCounter, TranslatedFormatsAreUsedOnlyWithTheSameConversions)
{
    monitor::SetTextTranslation([](const std::string& text) -> std::string {
        if (text == "%u Days, %u:%02u:%02u")
            return "%u Tage, %u:%02u:%02u";
        // Here %s would take the number of days for a pointer. The conversions differ from the
        // original's, so the English text is used below.
        if (text == "%u Day, %u:%02u:%02u")
            return "%s Tag, %u:%02u:%02u";  // broken language file
        if (text == "N/A")
            return "k.A.";
        return text;
    });
    EXPECT_EQ(monitor::TimeCounter::FormatDuration(2 * kDay), "2 Tage, 0:00:00");
    EXPECT_EQ(monitor::TimeCounter::FormatDuration(kDay), "1 Day, 0:00:00");
    monitor::TimeCounter counter;
    std::string text;
    counter.FormatPercentage(1, text);
    EXPECT_EQ(text, "k.A.");
    monitor::SetTextTranslation({});
}

} // namespace
