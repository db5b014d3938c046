// The record every protocol side keeps of its requests: the newest entries up to its limit, the
// rest counted, nothing kept while it is off.
#include "tools/headstation-sim/RequestRecord.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Numbers = std::vector<int>;
using headstation::RequestRecord;

// Checks the bounded record on its own, without a server, by adding consecutive numbers so that a
// kept value also tells its place in the sequence. Additions are counted whether or not the entry
// is kept, and the tests hold the counts against the entries left. Settings may change between
// additions and act on what is already stored.
void addNumbers(RequestRecord<int>& record, int from, int to)
{
    for (int n = from; n <= to; ++n)
        record.add(n);
}

TEST(RequestRecord, KeepsTheNewestEntriesUpToItsLimitAndCountsTheOthers)
{
    struct Case {
        const char* name;
        std::size_t limit;
        bool enabled;
        Numbers kept;
    };
    const Case cases[] = {
        {"within the limit", 8, true, {1, 2, 3, 4, 5}},
        {"past the limit", 3, true, {3, 4, 5}},
        {"limit of one", 1, true, {5}},
        {"limit of none", 0, true, {}},
        {"off", 8, false, {}},
    };
    for (const Case& c : cases) {
        RequestRecord<int> record;
        record.setLimit(c.limit);
        record.setEnabled(c.enabled);
        addNumbers(record, 1, 5);
        EXPECT_EQ(record.entries(), c.kept) << c.name;
        EXPECT_EQ(record.addedCount(), 5u) << c.name;
        // Added entries are either kept or dropped: five added with a limit of 3 leave 3, 4, 5 and
        // a dropped count of 2.
        EXPECT_EQ(record.droppedCount(), 5u - c.kept.size()) << c.name;
    }
}

TEST(RequestRecord, IsBoundedWithoutBeingTold)
{
    RequestRecord<int> record;
    const int count = static_cast<int>(headstation::kDefaultRecordLimit) + 10;
    addNumbers(record, 1, count);
    const Numbers kept = record.entries();
    ASSERT_EQ(kept.size(), headstation::kDefaultRecordLimit);
    // Ten more than the limit were added, so 1 to 10 have gone.
    EXPECT_EQ(kept.front(), 11);
    EXPECT_EQ(kept.back(), count);
    EXPECT_EQ(record.droppedCount(), 10u);
}

TEST(RequestRecord, SwitchedOffItLetsGoOfWhatItKeptAndOnAgainKeepsWhatComesNext)
{
    RequestRecord<int> record;
    addNumbers(record, 1, 3);
    record.setEnabled(false);
    EXPECT_TRUE(record.entries().empty());
    addNumbers(record, 4, 6);
    EXPECT_TRUE(record.entries().empty());
    // Three were let go by switching off and three came while it was off.
    EXPECT_EQ(record.droppedCount(), 6u);
    record.setEnabled(true);
    addNumbers(record, 7, 8);
    EXPECT_EQ(record.entries(), (Numbers {7, 8}));
    EXPECT_EQ(record.addedCount(), 8u);

    // A smaller limit drops the oldest at once; clearing forgets the counts as well.
    record.setLimit(1);
    EXPECT_EQ(record.entries(), Numbers {8});
    record.clear();
    EXPECT_TRUE(record.entries().empty());
    EXPECT_EQ(record.addedCount(), 0u);
    EXPECT_EQ(record.droppedCount(), 0u);
}

TEST(RequestRecord, AWaitEndsWithEntriesThatAreOnlyCounted)
{
    RequestRecord<int> record;
    record.setEnabled(false);
    std::thread adder([&] {
        // The pause lets the wait normally begin before anything is added, so that it has to be
        // woken by entries that are not stored.
        std::this_thread::sleep_for(20ms);
        addNumbers(record, 1, 3);
    });
    EXPECT_TRUE(record.waitForAdded(3, 5000ms));
    adder.join();
    // Only three were ever added, so waiting for a fourth runs into its time limit.
    EXPECT_FALSE(record.waitForAdded(4, 10ms));
}

} // namespace
