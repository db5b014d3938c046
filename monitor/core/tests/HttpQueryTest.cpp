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
    EXPECT_STREQ(query.GetText(), "data=livelist:1+livelist:2&property=Maintenance-Enabled");
    EXPECT_EQ(query.GetRequestCount(), 3u);
    EXPECT_FALSE(query.AddGroup(nullptr));
}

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
    query.SetCapacity(64);
    EXPECT_EQ(query.GetLength(), 0);
    EXPECT_EQ(query.GetRequestCount(), 0u);
}

} // namespace
