// Traffic-log lines in the form the head-station client writes them, followed into the lists of
// connections and open requests.
#include "driver/forms/TrafficTracker.h"

#include <gtest/gtest.h>

using namespace quandrix;

namespace {

// Puts a running number and a fixed timestamp before the message, as in "1: 2026-12-17
// 05:00:00,123: ZD<< ...". The counter is shared by all tests in the process, so no expectation
// may depend on its value.
std::string Line(const std::string& message)
{
    static int counter = 0;
    return std::to_string(++counter) + ": 2026-12-17 05:00:00,123: " + message;
}

class Tracking : public testing::Test {
protected:
    // A counter stands in for the clock: each reading gives the next of "T1", "T2" and so on,
    // which makes times exact to compare. ticks is initialised after tracker, so the clock may be
    // read only once the fixture is built.
    TrafficTracker tracker{[this] { return "T" + std::to_string(++ticks); }};
    int ticks = 0;

    void Feed(std::initializer_list<std::string> messages)
    {
        for (const std::string& message : messages)
            tracker.TrackLine(Line(message));
    }
    // Flattens each open request to "job cref/slot/index @address", in list order; -1 stands for a
    // number the tracker does not have.
    std::vector<std::string> Jobs() const
    {
        std::vector<std::string> jobs;
        for (const auto& row : tracker.Requests())
            jobs.push_back(row.job + " " + std::to_string(row.cref) + "/" + std::to_string(row.slot) + "/" +
                           std::to_string(row.index) + " @" + std::to_string(row.address));
        return jobs;
    }
};

} // namespace

TEST(TrafficTrackerNumbers, ReadFromTheNamedField)
{
    struct Case {
        const char* line;
        const char* name;
        std::int64_t value;
    };
    // Several lines have "(ok)" before the fields, so the search must not stop at the first
    // parenthesis. The value is 64 bits wide because a cref can reach 4294967295; the failures -1,
    // -2 and -3 stay distinct from any number read.
    const Case cases[] = {
        {"ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)", "cref", 3},
        {"ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)", "userref", 100},
        {"ZD<< XWKIP_V1C2_CMD_READREQ (cref=3, slot=0, index=8, length=240)", "length", 240},
        {"ZD<< XWKIP_V1C2_CMD_READREQ (cref=4294967295, slot=0)", "cref", 4294967295},
        {"ZD<< XWKIP_FDL_CMD_SEND_FDL", "cref", -1},                       // no parenthesised part
        {"ZD<< XWKIP_V1C2_CMD_ABORT (ok)", "cref", -2},                    // the name is missing
        {"ZD<< XWKIP_V1C2_CMD_ABORT (userref=5)", "ref", -2},              // only as the end of a longer name
        {"ZD<< XWKIP_V1C2_CMD_ABORT (cref=unknown)", "cref", -3},          // no digits
        {"2026-12-17 05:00:00,123: ZD<< X (cref=99999999999999999999)", "cref", 9999999999}, // ten digits at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrafficTracker::NumberOf(c.line, c.name), c.value) << c.line << " / " << c.name;
}

TEST_F(Tracking, ConnectionsFollowInitiateCrefAndAbort)
{
    Feed({"ZD<< XWKIP_V1C2_CMD_INITIATE (userref=100, addr=32)",
          "ZD<< XWKIP_V1C2_CMD_INITIATE (userref=101, addr=33)",
          "ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)",
          "ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=101, cref=4)",
          "ZD>> XWKIP_V1C2_CMD_INITIATE (ok) (cref=3, err=0, maxsize=200)",
          "ZD>> XWKIP_V1C2_CMD_INITIATE (error) (cref=4, err=129, maxsize=0)",
          // The pipe's own lines about C2 commands are not head-station traffic.
          "QVM>> C2Initiate 102,34 (userref=102, addr=34)"});
    // Two connections were started and one remains: the error answer for cref 4 removes userref
    // 101, which the INITIATE_CREF line had tied to that cref.
    ASSERT_EQ(tracker.Connections().size(), 1u);
    const auto& row = tracker.Connections()[0];
    EXPECT_EQ(row.cref, 3);
    EXPECT_EQ(row.userref, 100);
    // The row is pieced together from three lines: the address comes with the request, userref 100
    // then links it to cref 3, and cref 3 links it to the answer with the maximum size.
    EXPECT_EQ(row.address, 32);
    EXPECT_EQ(row.maxSize, 200);
    EXPECT_EQ(row.timeInitiated, "T1");
    EXPECT_EQ(tracker.ConnectionLines(), std::vector<std::string>{"Connection 1: cref=3, addr=32, userref=100"});

    Feed({"ZD<< XWKIP_V1C2_CMD_ABORT (cref=3)"});
    EXPECT_TRUE(tracker.Connections().empty());

    // An abort from the head station ends a connection as well.
    Feed({"ZD<< XWKIP_V1C2_CMD_INITIATE (userref=7, addr=5)",
          "ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=7, cref=9)", "ZD>> XWKIP_V1C2_CMD_ABORT (ok) (cref=9)"});
    EXPECT_TRUE(tracker.Connections().empty());
}

TEST_F(Tracking, RequestsStayListedUntilTheirAnswer)
{
    Feed({"ZD<< XWKIP_V1C2_CMD_INITIATE (userref=100, addr=32)",
          "ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)",
          "ZD<< XWKIP_V1C2_CMD_READREQ (cref=3, slot=0, index=8, length=240)",
          "ZD<< XWKIP_V1C2_CMD_READREQ (cref=3, slot=1, index=8, length=240)",
          "ZD<< XWKIP_V1C2_CMD_WRITEREQ (cref=3, slot=1, index=67, length=32)",
          "ZD<< XWKIP_V1C2_CMD_READREQ (cref=8, slot=2, index=2, length=10)"});
    // Cref 8 belongs to no known connection, so its request is listed all the same, with address
    // -1.
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"ReadReq 3/0/8 @32", "ReadReq 3/1/8 @32", "WriteReq 3/1/67 @32",
                                                "ReadReq 8/2/2 @-1"}));
    EXPECT_EQ(tracker.Connections()[0].reads, 2u);
    EXPECT_EQ(tracker.Connections()[0].writes, 1u);
    // The initiate took T1, the two reads T2 and T3, and the write T4. The later read on cref 8
    // does not touch this row.
    EXPECT_EQ(tracker.Connections()[0].timeLastRequest, "T4");

    Feed({"ZD>> XWKIP_V1C2_CMD_READREQ (ok) (cref=3, slot=1, index=8, length=4, err=0)",
          "ZD>> XWKIP_V1C2_CMD_WRITEREQ (error) (cref=3, slot=1, index=67, length=0, err=128)",
          // An answer without its request is listed as a response.
          "ZD>> XWKIP_V1C2_CMD_READREQ (ok) (cref=3, slot=5, index=9, length=4, err=0)"});
    // Cref, slot and index together pick the request: the answer for 3/1/8 leaves 3/0/8 open. An
    // error answer closes its request just as a good one does.
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"ReadReq 3/0/8 @32", "ReadReq 8/2/2 @-1", "ReadReq (response) 3/5/9 @32"}));
}

TEST_F(Tracking, FdlRequestsAreMatchedInOrder)
{
    Feed({"ZD<< XWKIP_FDL_CMD_SEND_FDL (SSAP=62, DSAP=55, addr=80, length=0)",
          "ZD<< XWKIP_FDL_CMD_SEND_FDL (SSAP=62, DSAP=55, addr=81, length=0)", "ZD>> XWKIP_FDL_CMD_SEND_FDL (ok)"});
    // The FDL answer carries no fields to match, so one answer closes one of the two requests. The
    // rows keep no address even though the request lines name one.
    EXPECT_EQ(Jobs(), std::vector<std::string>{"FdlReq -1/-1/-1 @-1"});
    Feed({"ZD>> XWKIP_FDL_CMD_SEND_FDL (ok)", "ZD>> XWKIP_FDL_CMD_SEND_FDL (error)"});
    // The first of these answers closes the remaining request; the second finds none open and is
    // listed as a response.
    EXPECT_EQ(Jobs(), std::vector<std::string>{"FdlReq (response) -1/-1/-1 @-1"});
}

TEST_F(Tracking, EachListKeepsAtMost256Rows)
{
    for (int i = 0; i < 300; ++i)
        Feed({"ZD<< XWKIP_V1C2_CMD_INITIATE (userref=" + std::to_string(i) + ", addr=1)",
              "ZD<< XWKIP_V1C2_CMD_READREQ (cref=1, slot=0, index=" + std::to_string(i) + ", length=1)"});
    EXPECT_EQ(tracker.Connections().size(), TrafficTracker::MaxRows);
    // Of the userrefs 0 to 299, the first 256 stay, so the last is 255: a full list turns new rows
    // away instead of dropping old ones.
    EXPECT_EQ(tracker.Connections().back().userref, 255);
    EXPECT_EQ(tracker.Requests().size(), TrafficTracker::MaxRows);
    tracker.ClearConnections();
    tracker.ClearRequests();
    EXPECT_TRUE(tracker.Connections().empty());
    EXPECT_TRUE(tracker.Requests().empty());
}
