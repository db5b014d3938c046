/*
 * Builds query texts with HttpQuery and checks the text, its length and the number of requests.
 * The calls need an order: SetCapacity, then AddGroup, then AddItem, since a group without a
 * buffer and an item without a group are refused. SetCapacity also starts over with an empty text.
 */
#include "monitor/core/HttpQuery.h"

#include <gtest/gtest.h>

namespace {

using monitor::HttpQuery;

TEST(HttpQuery, JoinsGroupsAndItemsUnescaped)
{
    HttpQuery query;
    query.SetCapacity(256);
    EXPECT_FALSE(query.AddItem("livelist:%u", 0u)); // no group yet
    EXPECT_TRUE(query.AddGroup("data"));
    EXPECT_TRUE(query.AddItem("livelist:%u", 1u));
    EXPECT_TRUE(query.AddItem("livelist:%u", 2u));
    EXPECT_TRUE(query.AddGroup("property"));
    EXPECT_TRUE(query.AddItem("Maintenance-Enabled"));
    EXPECT_TRUE(query.AddItem("%s", "Device-Name")); // a plain text item
    EXPECT_TRUE(query.AddItem("%s-%u", "Statistic", 7u)); // a text among other conversions
    EXPECT_STREQ(query.GetText(),
                 "data=livelist:1+livelist:2&property=Maintenance-Enabled+Device-Name+Statistic-7");
    EXPECT_EQ(query.GetRequestCount(), 5u);
    EXPECT_FALSE(query.AddGroup(nullptr));
}

// The capacity includes the terminator: "data=abcdefghij" has 5 + 10 = 15 characters and fills 16.
// With 12, eleven characters remain, so the item is cut to "abcdef"; the cut text stays, but
// AddItem returns false and the item is not counted as a request.
TEST(HttpQuery, NeverGrowsPastItsCapacity)
{
    HttpQuery query;
    EXPECT_STREQ(query.GetText(), "");
    EXPECT_FALSE(query.AddGroup("data")); // no buffer yet
    query.SetCapacity(16);
    EXPECT_TRUE(query.AddGroup("data"));
    EXPECT_TRUE(query.AddItem("abcdefghij"));
    EXPECT_FALSE(query.AddItem("more"));
    EXPECT_EQ(query.GetLength(), 15);
    EXPECT_EQ(query.GetRequestCount(), 1u);
    query.SetCapacity(12);
    EXPECT_TRUE(query.AddGroup("data"));
    EXPECT_FALSE(query.AddItem("%s", "abcdefghij")); // a plain text item is cut like a formatted one
    EXPECT_STREQ(query.GetText(), "data=abcdef");
    EXPECT_EQ(query.GetRequestCount(), 0u);
    query.SetCapacity(64);
    EXPECT_EQ(query.GetLength(), 0);
    EXPECT_EQ(query.GetRequestCount(), 0u);
}

} // namespace
