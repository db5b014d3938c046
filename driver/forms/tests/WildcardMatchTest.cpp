#include "driver/forms/WildcardMatch.h"

#include <gtest/gtest.h>

using namespace quandrix;

TEST(WildcardMatch, Table)
{
    struct Case {
        const char* text;
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {"zd>> xwkip_v1c2_cmd_readreq (ok) (cref=3)", "readreq", true}, // no star: contained anywhere
        {"zd>> xwkip_v1c2_cmd_readreq (ok)", "writereq", false},
        {"qvm>> c2readreq 3,0,8,240", "*req*+", false},                // req, but no "+" after it
        {"qvm<< #c2readreq+ 3,0,8,4,0x01", "*req*+", true},
        {"+ before req", "*req*+", false},                           // the pieces keep their order
        {"abcabd", "ab*d", true},                                    // first "ab", then a "d" after it
        {"abc", "a*b*c", true},
        {"abc", "c*a", false},
        {"read", "read*", true},    // trailing stars match the empty rest
        {"read", "***", true},
        {"", "*", true},
        {"", "a", false},
        {"anything", "", true},
        {"aaa", "aa*aa", false},    // each piece needs its own characters
        {"aaaa", "aa*aa", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.filter), c.matches) << '"' << c.text << "\" / \"" << c.filter << '"';
}
