// The confirmation's message and warning rows: singular for exactly one, plural otherwise, the
// optional rows only when their counters are above 0.
#include "monitor/forms/UpdateConfirmation.h"

#include <gtest/gtest.h>

namespace {

using namespace monitor::forms;

// Each summary is compared as one whole text, so a missing, extra or reordered row fails as surely
// as a wrong word.
TEST(UpdateConfirmation, RemoteTextsFollowTheCounters)
{
    struct Case {
        UpdateSummary summary;
        std::vector<std::string> expected; // message, then the rows
    };
    // The numbers fill UpdateSummary in its declaration order, so reordering its fields changes
    // what these cases mean. Zero takes the plural, and each optional row picks its wording from
    // its own counter: in the third case the message says "0 Head Stations" while a counter of 1
    // gives "1 Head Station has" and "this one".
    const Case cases[] = {
        {{1, 0, 0, 0, 1},
         {"You are about to update 1 Head Station:",
          "PROFIBUS repeating will stop on the ZanDrolix set during the update procedure.",
          "Firmware update can cause loss of data (logs, settings) on the Head Station.",
          "Do not power off the Head Station during the update procedure. In case of a power failure during the "
          "update procedure, the Head Station may only be updatable via USB.",
          "1 Head Station has the same firmware compared to the selected package. An update will be performed, but "
          "functionality will not change."}},
        {{3, 2, 0, 2, 0},
         {"You are about to update 3 Head Stations:",
          "PROFIBUS repeating will stop on the ZanDrolix sets during the update procedure.",
          "Firmware update can cause loss of data (logs, settings) on the Head Stations.",
          "Do not power off the Head Stations during the update procedure. In case of a power failure during the "
          "update procedure, the Head Stations may only be updatable via USB.",
          "2 Head Stations have newer firmware compared to the selected package. Downgrade to old firmware is "
          "possible but not recommended.",
          "2 Head Stations have firmware older than V1.302 and do not support remote update. Please update those "
          "locally via USB."}},
        {{0, 1, 0, 1, 3},
         {"You are about to update 0 Head Stations:",
          "PROFIBUS repeating will stop on the ZanDrolix sets during the update procedure.",
          "Firmware update can cause loss of data (logs, settings) on the Head Stations.",
          "Do not power off the Head Stations during the update procedure. In case of a power failure during the "
          "update procedure, the Head Stations may only be updatable via USB.",
          "1 Head Station has newer firmware compared to the selected package. Downgrade to old firmware is possible "
          "but not recommended.",
          "3 Head Stations have the same firmware compared to the selected package. An update will be performed, but "
          "functionality will not change.",
          "1 Head Station has firmware older than V1.302 and does not support remote update. Please update this one "
          "locally via USB."}},
    };
    for (const Case& c : cases) {
        const ConfirmationText text = RemoteConfirmationText(c.summary);
        std::vector<std::string> got{text.message};
        // The message goes in front of the rows to match the layout of expected. EXPECT_EQ lets
        // the remaining cases run after a mismatch.
        got.insert(got.end(), text.rows.begin(), text.rows.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(UpdateConfirmation, UsbTextIsForOneHeadStationWithoutThePowerFailureSentence)
{
    const ConfirmationText text = UsbConfirmationText();
    EXPECT_EQ(text.message, "You are about to update 1 Head Station:");
    // A wrong count ends the test here, because rows[2] below would read past the end of a shorter
    // list.
    ASSERT_EQ(text.rows.size(), 3u);
    // The full string is compared, so the row fails if the remote text's sentence about a power
    // failure follows it.
    EXPECT_EQ(text.rows[2], "Do not power off the Head Station during the update procedure.");
}

TEST(UpdateConfirmation, PackagesBelowV1302LackTheRemoteUpdate)
{
    // The major number sits above the low 12 bits and the minor number in them: 4096 + 301 = 4397
    // is V1.301, just under the limit, and 4398 is V1.302, the first value on the other side.
    EXPECT_TRUE(PackageLacksRemoteUpdate((1u << 12) | 301));
    EXPECT_FALSE(PackageLacksRemoteUpdate((1u << 12) | 302));
}

} // namespace
