// The job collector with fake device jobs, a recording job factory and ticks given by hand.
#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"
#include "implementation/dtm/jobs/JobCollector.h"
#include "implementation/dtm/jobs/tests/FakeDeviceJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace jobstest;
using Lines = std::vector<std::string>;

namespace {

// Drives the collector synchronously: a test files fake jobs, plays the driver by calling the
// Handle functions, and compares what the recording factory and the journal have written down.
// Commands and Outcomes empty their record as they read it, so an expectation covers just what
// happened since the previous read. Connect brings a connection up to the point where reads and
// writes can be filed on its FDT reference. Time moves through Tick alone, and Keep owns the jobs
// and remembers how to query their counts, so that a test can end by checking that no reference is
// still held.
class JobCollectorTest : public testing::Test {
protected:
    // The commands the collector had the factory create, without the timer calls.
    Lines Commands()
    {
        // The filter matches StartTimeoutTimer() as well as StopTimeoutTimer(). Clearing the
        // factory afterwards drops those timer calls too, so a test about the timer must read
        // factory.calls() itself.
        Lines commands;
        for (const std::string& call : factory.calls()) {
            if (call.find("TimeoutTimer") == std::string::npos)
                commands.push_back(call);
        }
        factory.clear();
        return commands;
    }
    Lines Outcomes()
    {
        // Copied before the clear, so a second call returns an empty list unless another outcome
        // has come in between.
        Lines outcomes = journal.entries();
        journal.clear();
        return outcomes;
    }
    // The user reference of the last "C2Initiate" the collector had sent.
    std::uint16_t LastUserReference()
    {
        // Reads without clearing, so it has to run before Commands() empties the record. The
        // search goes backwards because several connects may have been sent since the last clear.
        const Lines calls = factory.calls();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            // The prefix "C2Initiate(" has 11 characters, so the number starts at index 11 and
            // stoul stops at the comma: "C2Initiate(12,5)" gives 12.
            if (call->rfind("C2Initiate(", 0) == 0)
                return static_cast<std::uint16_t>(std::stoul(call->substr(11)));
        }
        // ADD_FAILURE does not stop the test; the 0 merely lets the caller go on.
        ADD_FAILURE() << "no C2Initiate";
        return 0;
    }
    void Tick(int count = 1)
    {
        // Ticks are delivered one by one, so a job expires at its own tick within the run and not
        // at the end of it.
        for (int i = 0; i < count; ++i)
            collector.HandleTimeoutTick();
    }
    // A connection with FDT reference `reference` and driver reference `cref`.
    FakeConnectJob& Connect(const std::string& reference, std::uint16_t cref, std::uint8_t address = 5)
    {
        // The name "connect ref1" is what the journal would show for a connect on "ref1".
        auto& job = Keep(std::make_unique<FakeConnectJob>(journal, "connect " + reference, reference, address));
        job.AddTo(collector);
        // The user reference is read back from the sent command and not assumed, because the
        // collector's counter runs on through earlier connects and through Shutdown.
        collector.HandleC2InitiateCref(1, LastUserReference(), cref);
        collector.HandleC2InititatePlus(cref);
        // Both records are emptied so that the test's first expectation does not contain the
        // connection's own setup.
        Commands();
        Outcomes();
        return job;
    }
    // By default the job expires on the third tick; a test that needs it to outlast another job
    // passes a larger count.
    FakeDataExchangeJob& Job(const std::string& name, std::int32_t type, const std::string& reference,
                             const std::string& data = {}, std::int32_t ticks = 3)
    {
        return Keep(std::make_unique<FakeDataExchangeJob>(journal, name, type, reference, data, ticks));
    }
    // The phases are the steps the job goes through in order, for station 9, which is why 9 turns
    // up in the expected scan commands and has to be given in the answers.
    FakeScanJob& Scan(const std::string& name, std::int32_t type, std::vector<std::int32_t> phases)
    {
        return Keep(std::make_unique<FakeScanJob>(journal, name, type, std::move(phases), 9, collector));
    }
    template <class T>
    T& Keep(std::unique_ptr<T> job)
    {
        // The reference is taken before the move. It stays good because the job lives on the heap:
        // growing the vector moves pointers, not jobs.
        T& kept = *job;
        // A shared_ptr<void> made from a typed unique_ptr keeps the typed deleter, so one vector
        // can own different job classes and still destroy them correctly.
        jobs.push_back(std::shared_ptr<void>(std::move(job)));
        // The lambda reads the counters when it is called, so it reports their state at the end of
        // the test and not at filing.
        references.push_back([&kept] { return std::pair{kept.held, kept.outcomes}; });
        return kept;
    }
    // Every job has given the collector's reference back, through exactly one outcome per filing.
    void ExpectEveryReferenceBack()
    {
        // A count above 0 means the collector still holds the job; a count below 0 means it gave
        // back more than it took.
        for (const auto& reference : references)
            EXPECT_EQ(reference().first, 0);
    }

    adaptertest::LockedLogger logger;
    // Declared before the collector, which is given its address, so the factory is built first and
    // destroyed last.
    adaptertest::RecordingJobFactory factory;
    CJobCollector collector{&factory, nullptr, nullptr};
    Journal journal;
    std::vector<std::shared_ptr<void>> jobs;
    std::vector<std::function<std::pair<int, int>()>> references;
};

} // namespace

// A connect needs two answers. The first ties user reference 0 to driver reference 3 and yields no
// outcome yet; the second, which names just the 3, completes the job.
TEST_F(JobCollectorTest, ConnectGoesThroughInitiateCrefAndPlus)
{
    auto& connect = Keep(std::make_unique<FakeConnectJob>(journal, "connect", "ref1", 5));
    connect.AddTo(collector);
    EXPECT_EQ(Commands(), Lines({"C2Initiate(0,5)"}));
    EXPECT_TRUE(collector.HasPendingJobs());
    collector.HandleC2InitiateCref(1, 0, 3);
    EXPECT_EQ(Outcomes(), Lines());
    collector.HandleC2InititatePlus(3);
    EXPECT_EQ(Outcomes(), Lines({"connect:ok"}));
    EXPECT_FALSE(collector.HasPendingJobs());

    // The pair stays for the connection's life: a read on it is sent with its driver reference.
    Job("read", JobTypeRead, "ref1").AddTo(collector);
    // The read was filed with "ref1" but goes out with 3, the driver reference from the first
    // answer.
    EXPECT_EQ(Commands(), Lines({"C2ReadRequest(3,1,47,254)"}));
    collector.HandleC2ReadReqMinus(3);
    EXPECT_EQ(Outcomes(), Lines({"read:failed"}));
    ExpectEveryReferenceBack();
}

// A connect can fail at either answer: a 0 as the first argument refuses it at once, while a
// driver reference followed by the minus answer fails it in the second stage.
TEST_F(JobCollectorTest, RefusedConnectAndUnknownAnswers)
{
    auto& refused = Keep(std::make_unique<FakeConnectJob>(journal, "refused", "ref1", 5));
    refused.AddTo(collector);
    collector.HandleC2InitiateCref(0, 0, 65535);
    auto& minus = Keep(std::make_unique<FakeConnectJob>(journal, "minus", "ref2", 6));
    minus.AddTo(collector);
    // The user reference is 1 here: the refused connect used up 0, and a failure does not give the
    // number back.
    collector.HandleC2InitiateCref(1, 1, 4);
    collector.HandleC2InititateMinus(4);
    EXPECT_EQ(Outcomes(), Lines({"refused:failed", "minus:failed"}));

    // The refused connection has no pair any more; answers for unknown references change nothing.
    collector.HandleC2InititatePlus(9);
    collector.HandleC2ReadReqMinus(9);
    Job("read", JobTypeRead, "ref2").AddTo(collector);
    EXPECT_EQ(Outcomes(), Lines({"read:failed"}));
    EXPECT_TRUE(logger.has("Invalid connection reference received! | 9"));
    ExpectEveryReferenceBack();
}

// Requests on one driver reference are sent strictly in filing order, reads and writes mixed, and
// an answer, good or bad, sends the next one. Different connections do not wait for each other.
TEST_F(JobCollectorTest, ReadsAndWritesOfOneConnectionGoOutOneAtATime)
{
    Connect("ref1", 3);
    Connect("ref2", 4);
    auto& read1 = Job("read1", JobTypeRead, "ref1");
    auto& read2 = Job("read2", JobTypeRead, "ref1");
    auto& write = Job("write", JobTypeWrite, "ref1", "0A0B0C");
    auto& other = Job("other", JobTypeWrite, "ref2", "0A0B0");
    read1.AddTo(collector);
    read2.AddTo(collector);
    write.AddTo(collector);
    other.AddTo(collector);
    // One command per driver reference; a write of 6 digits carries 3 bytes, of 5 digits 2.
    EXPECT_EQ(Commands(), Lines({"C2ReadRequest(3,1,47,254)", "C2WriteRequest(4,1,47,2,0A0B0)"}));

    _bstr_t data("0A0B");
    collector.HandleC2ReadReqPlus(3, 1, 47, 2, data);
    EXPECT_EQ(Outcomes(), Lines({"read1:ok(0A0B)"}));
    // Sent from within the handling of the previous answer; no tick is needed to start the waiting
    // job.
    EXPECT_EQ(Commands(), Lines({"C2ReadRequest(3,1,47,254)"}));
    collector.HandleC2ReadReqMinus(3);
    EXPECT_EQ(Outcomes(), Lines({"read2:failed"}));
    EXPECT_EQ(Commands(), Lines({"C2WriteRequest(3,1,47,3,0A0B0C)"}));
    collector.HandleC2WriteReqPlus(3, 1, 47, 3);
    // Reference 4 has had its write out since the start, so its answer may come after three
    // answers on reference 3.
    collector.HandleC2WriteReqMinus(4);
    EXPECT_EQ(Outcomes(), Lines({"write:ok", "other:failed"}));
    EXPECT_FALSE(collector.HasPendingJobs());
    // The last answer stopped the timer the first job had started.
    ExpectEveryReferenceBack();
}

TEST_F(JobCollectorTest, TimerStartsWithTheFirstTimedJobAndStopsWhenAllAreAnswered)
{
    Connect("ref1", 3);
    Job("read", JobTypeRead, "ref1").AddTo(collector);
    // The raw record is compared because Commands() would hide the timer. It also fixes the order:
    // the request goes out first, then the timer starts.
    EXPECT_EQ(factory.calls(), Lines({"C2ReadRequest(3,1,47,254)", "StartTimeoutTimer()"}));
    factory.clear();
    collector.HandleC2ReadReqMinus(3);
    EXPECT_EQ(factory.calls(), Lines({"StopTimeoutTimer()"}));
}

// A job that cannot be sent gets its failed outcome during filing, without a driver answer or a
// tick. This holds for an unknown type, for a reference without a pair and for a connection that
// is being closed.
TEST_F(JobCollectorTest, JobsThatCannotBeSentAreAnsweredAsRefused)
{
    Connect("ref1", 3);
    Job("unknown type", 9, "ref1").AddTo(collector);
    Job("read without connection", JobTypeRead, "nope").AddTo(collector);
    Job("disconnect without connection", JobTypeDisconnect, "nope").AddTo(collector);
    Job("disconnect", JobTypeDisconnect, "ref1").AddTo(collector);
    // One command from four jobs: the three others were refused. The disconnect has no outcome
    // yet, as it waits for the driver's answer to its abort.
    EXPECT_EQ(Commands(), Lines({"C2Abort(3,0,0)"}));
    // The pair still exists at this point, but the disconnect under way already bars new requests
    // on it.
    Job("read while closing", JobTypeRead, "ref1").AddTo(collector);
    EXPECT_EQ(Commands(), Lines());
    EXPECT_EQ(Outcomes(), Lines({"unknown type:failed", "read without connection:failed",
                                 "disconnect without connection:failed", "read while closing:failed"}));
    collector.HandleC2Abort(3);
    EXPECT_EQ(Outcomes(), Lines({"disconnect:ok"}));
    ExpectEveryReferenceBack();
}

// Each case checks both sides of the limit: nothing on the tick before, the timeout on the tick
// itself. A setting of 3 expires on the third tick and a setting of 0 on the first, so 0 does not
// mean waiting without end.
TEST_F(JobCollectorTest, ExpiryOnTheThirdAndTheTwentyFifthTick)
{
    struct Case {
        const char* what;
        std::function<void()> file;
        int expiresOnTick;
    };
    const std::vector<Case> cases = {
        {"sent read", [&] { Job("job", JobTypeRead, "ref1").AddTo(collector); }, 3},
        {"read waiting behind another", [&] {
             // With 100 ticks the first read outlasts the test. The second one expires while still
             // waiting, which shows that the count runs from filing and not from sending.
             Job("first", JobTypeRead, "ref1", {}, 100).AddTo(collector);
             Job("job", JobTypeRead, "ref1").AddTo(collector);
         }, 3},
        {"disconnect", [&] { Job("job", JobTypeDisconnect, "ref1").AddTo(collector); }, 3},
        {"connect waiting for its driver reference",
         [&] { Keep(std::make_unique<FakeConnectJob>(journal, "job", "refX", 7)).AddTo(collector); }, 3},
        {"connect with its driver reference", [&] {
             Keep(std::make_unique<FakeConnectJob>(journal, "job", "refX", 7)).AddTo(collector);
             // The connect has moved on to its second stage, and its limit is still the third
             // tick.
             collector.HandleC2InitiateCref(1, LastUserReference(), 8);
         }, 3},
        {"tick setting 0", [&] { Job("job", JobTypeRead, "ref1", {}, 0).AddTo(collector); }, 1},
        {"scan step", [&] { Scan("job", JobTypeScan, {2}).AddTo(collector); }, 25},
        {"live-list step", [&] { Scan("job", JobTypeLiveList, {2}).AddTo(collector); }, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, such as the read with 100 ticks, so that "ref1" and
        // driver reference 3 can be used again. The released outcomes this adds to the journal are
        // dropped inside Connect.
        collector.Shutdown();
        Connect("ref1", 3);
        c.file();
        Commands();
        Outcomes();
        Tick(c.expiresOnTick - 1);
        EXPECT_EQ(Outcomes(), Lines());
        Tick();
        EXPECT_EQ(Outcomes(), Lines({"job:timeout"}));
    }
}

// A read answer names the connection but not the job, and both reads ask for the same data. If the
// second were sent straight after the expiry, the late "DEAD" would be taken for its result, so
// the expired request keeps the connection occupied until it is answered.
TEST_F(JobCollectorTest, LateAnswerOfAnExpiredReadNeverReachesTheNextRead)
{
    Connect("ref1", 3);
    Job("expired", JobTypeRead, "ref1").AddTo(collector);
    Tick(3);
    EXPECT_EQ(Outcomes(), Lines({"expired:timeout"}));
    Commands();

    // A new read waits until the driver has answered the expired one.
    Job("next", JobTypeRead, "ref1", {}, 10).AddTo(collector);
    EXPECT_EQ(Commands(), Lines());
    _bstr_t late("DEAD");
    collector.HandleC2ReadReqPlus(3, 1, 47, 2, late);
    EXPECT_EQ(Outcomes(), Lines());
    // The late answer produces no outcome, but it does free the connection, and the waiting read
    // goes out.
    EXPECT_EQ(Commands(), Lines({"C2ReadRequest(3,1,47,254)"}));
    _bstr_t data("0A0B");
    collector.HandleC2ReadReqPlus(3, 1, 47, 2, data);
    EXPECT_EQ(Outcomes(), Lines({"next:ok(0A0B)"}));
    ExpectEveryReferenceBack();
}

TEST_F(JobCollectorTest, ExpiredConnectsAbortTheirDriverConnection)
{
    // Expired after the driver named the connection: aborted at once, its pair gone.
    Keep(std::make_unique<FakeConnectJob>(journal, "late", "ref1", 5)).AddTo(collector);
    collector.HandleC2InitiateCref(1, 0, 3);
    Commands();
    Tick(3);
    EXPECT_EQ(Outcomes(), Lines({"late:timeout"}));
    EXPECT_EQ(Commands(), Lines({"C2Abort(3,0,0)"}));
    Job("read", JobTypeRead, "ref1").AddTo(collector);
    EXPECT_EQ(Outcomes(), Lines({"read:failed"}));
    // The abort's answer is expected: no FDT abort, no error.
    collector.HandleC2Abort(3);
    EXPECT_EQ(Commands(), Lines());
    EXPECT_FALSE(logger.has("Abort for an invalid connection reference received! | 3"));

    // Expired before: the driver's late reference is aborted when it comes.
    Keep(std::make_unique<FakeConnectJob>(journal, "early", "ref2", 6)).AddTo(collector);
    // Has to be fetched before the next line empties the record it is read from.
    const std::uint16_t user = LastUserReference();
    Commands();
    Tick(3);
    EXPECT_EQ(Outcomes(), Lines({"early:timeout"}));
    // No job waits for user reference `user` any more, yet the driver has just opened connection 4
    // for it. Without the abort that connection would stay open with no owner.
    collector.HandleC2InitiateCref(1, user, 4);
    EXPECT_EQ(Commands(), Lines({"C2Abort(4,0,0)"}));
    ExpectEveryReferenceBack();
}

// The same driver message ends a connection in two ways. Unasked, it is passed on as Abort(ref1);
// as the answer to an own disconnect it completes that job and nothing is passed on.
TEST_F(JobCollectorTest, DriverAbortVersusOwnDisconnect)
{
    for (const bool ownDisconnect : {false, true}) {
        SCOPED_TRACE(ownDisconnect ? "own disconnect" : "driver abort");
        collector.Shutdown();
        Connect("ref1", 3);
        Job("sent", JobTypeRead, "ref1").AddTo(collector);
        Job("pending", JobTypeWrite, "ref1", "01").AddTo(collector);
        if (ownDisconnect)
            Job("disconnect", JobTypeDisconnect, "ref1").AddTo(collector);
        // Drops the read request and, in the second round, the C2Abort of the disconnect, so that
        // what follows shows just the reaction to the driver's abort.
        Commands();
        collector.HandleC2Abort(3);
        const Lines outcomes = Outcomes();
        if (ownDisconnect) {
            // The waiting write fails before the read that was out, and the disconnect is answered
            // last, when nothing is left on the connection.
            EXPECT_EQ(outcomes, Lines({"pending:failed", "sent:failed", "disconnect:ok"}));
            EXPECT_EQ(Commands(), Lines());
        } else {
            EXPECT_EQ(outcomes, Lines({"pending:failed", "sent:failed"}));
            EXPECT_EQ(Commands(), Lines({"Abort(ref1)"}));
        }
        // Either way the pair is gone.
        Job("after", JobTypeRead, "ref1").AddTo(collector);
        EXPECT_EQ(Outcomes(), Lines({"after:failed"}));
    }
    // An abort for a reference without a pair only logs.
    collector.HandleC2Abort(77);
    EXPECT_TRUE(logger.has("Abort for an invalid connection reference received! | 77"));
}

// A scan job keeps its turn through all its steps: the live list waits for four answers, not for
// one. The job type also shapes the command, as phase 2 gives ScanSlave(9,0) for the scan and
// ScanSlave(9,1) for the live list.
TEST_F(JobCollectorTest, OneScanAtATimeAndScanAnswersInOrder)
{
    auto& scan = Scan("scan", JobTypeScan, {1, 2, 3, 4});
    auto& liveList = Scan("live", JobTypeLiveList, {2, 3});
    scan.AddTo(collector);
    liveList.AddTo(collector);
    // Scan jobs do not count as pending, even with one out and one waiting.
    EXPECT_FALSE(collector.HasPendingJobs());
    EXPECT_EQ(Commands(), Lines({"GetLiveList()"}));

    _bstr_t list("0,5");
    collector.HandleGetLiveListResponse(list, true);
    EXPECT_EQ(Commands(), Lines({"ScanSlave(9,0)"}));
    collector.HandleScanSlaveResponse(true, 9);
    EXPECT_EQ(Commands(), Lines({"GetPrmScanResults(9,IdentNr)"}));
    _bstr_t ident("IdentNr,\"2093\"");
    collector.HandleGetPrmScanResultsResponse(ident, true, 9);
    EXPECT_EQ(Commands(), Lines({"GetPrmScanResults(9,Tag)"}));
    _bstr_t none;
    // A failed last step ends the job just as a good one does, so the turn passes on.
    collector.HandleGetPrmScanResultsResponse(none, false, 9);
    // The scan is done; the live list takes its turn.
    EXPECT_EQ(Commands(), Lines({"ScanSlave(9,1)"}));
    collector.HandleScanSlaveResponse(true, 9);
    EXPECT_EQ(Commands(), Lines({"GetPrmScanResults(9,1)"}));
    _bstr_t value("Tag,\"x\"");
    collector.HandleGetPrmScanResultsResponse(value, true, 9);
    EXPECT_EQ(Outcomes(), Lines({"scan:ok(0,5)", "scan:ok", "scan:ok(IdentNr,\"2093\")", "scan:failed", "live:ok",
                                 "live:ok(Tag,\"x\")"}));
    // A scan answer with no scan out changes nothing.
    collector.HandleScanSlaveResponse(true, 9);
    EXPECT_EQ(Outcomes(), Lines());
    ExpectEveryReferenceBack();
}

TEST_F(JobCollectorTest, LateScanAnswerOfAnExpiredStepNeverReachesTheNextStep)
{
    // A slave scan of station 9 expires; the job goes on with the values of 9. The slave scan's late
    // answer is dropped, the values' own answer still arrives.
    auto& job = Scan("live", JobTypeLiveList, {2, 3});
    job.AddTo(collector);
    Tick(25);
    EXPECT_EQ(Outcomes(), Lines({"live:timeout"}));
    // Unlike a read, the next step is not held back by the expired one: it goes out on the very
    // tick of the expiry. The two answers can be told apart by their kind.
    EXPECT_EQ(Commands(), Lines({"ScanSlave(9,1)", "GetPrmScanResults(9,1)"}));
    collector.HandleScanSlaveResponse(true, 9);
    EXPECT_EQ(Outcomes(), Lines());
    EXPECT_TRUE(logger.has("Scan answer discarded: no scan step waits for it (the late answer of an expired step). | 9"));
    _bstr_t value("Tag,\"x\"");
    collector.HandleGetPrmScanResultsResponse(value, true, 9);
    EXPECT_EQ(Outcomes(), Lines({"live:ok(Tag,\"x\")"}));
    ExpectEveryReferenceBack();
}

TEST_F(JobCollectorTest, AScanAnswerGoesOnlyToTheStepOfItsKindAndStation)
{
    _bstr_t text("IdentNr,\"2093\"");
    // The inner lambda copies the address, because the parameter is gone by the time the answer is
    // played; the text is a local of the test and can be captured by reference.
    const auto slaveScan = [&](std::optional<std::uint8_t> address) {
        return [&, address] { collector.HandleScanSlaveResponse(true, address); };
    };
    const auto scanResult = [&](std::optional<std::uint8_t> address) {
        return [&, address] { collector.HandleGetPrmScanResultsResponse(text, true, address); };
    };
    const auto liveList = [&] { collector.HandleGetLiveListResponse(text, true); };
    struct Case {
        const char* what;
        std::int32_t phase;  // the step out, for station 9
        std::function<void()> answer;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"slave scan of 9", scan_phase::SlaveScan, slaveScan(9), true},
        {"slave scan of another station", scan_phase::SlaveScan, slaveScan(8), false},
        {"slave scan without a readable address", scan_phase::SlaveScan, slaveScan(std::nullopt), true},
        {"value of 9 for a slave scan", scan_phase::SlaveScan, scanResult(9), false},
        {"live list for a slave scan", scan_phase::SlaveScan, liveList, false},
        {"value of 9", scan_phase::Values, scanResult(9), true},
        {"value of another station", scan_phase::Values, scanResult(8), false},
        {"slave scan of 9 for a value", scan_phase::Values, slaveScan(9), false},
        {"live list", scan_phase::LiveList, liveList, true},
        {"slave scan for the live list", scan_phase::LiveList, slaveScan(9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collector.Shutdown();
        Scan("job", JobTypeScan, {c.phase}).AddTo(collector);
        // Removes the released outcome that Shutdown writes when the previous case's answer was
        // not taken.
        Outcomes();
        c.answer();
        const Lines outcomes = Outcomes();
        // Just the number of outcomes matters: one if the waiting step took the answer, none if it
        // was dropped.
        EXPECT_EQ(outcomes.size(), c.taken ? 1u : 0u) << ::testing::PrintToString(outcomes);
    }
    // With no step out at all an answer is dropped as well.
    collector.Shutdown();
    Outcomes();
    // The first call builds the answer, the second one plays it.
    slaveScan(9)();
    liveList();
    EXPECT_EQ(Outcomes(), Lines());
    ExpectEveryReferenceBack();
}

// Some phases end a job on filing, and the outcome depends on the job type: phase 0 completes a
// scan, 13 fails one, and 4 releases a live list. As no answer will follow, each must also free
// the turn for the next job.
TEST_F(JobCollectorTest, ScanStepsWithoutACommand)
{
    Scan("finished scan", JobTypeScan, {0}).AddTo(collector);
    Scan("odd scan", JobTypeScan, {13}).AddTo(collector);
    Scan("odd live list", JobTypeLiveList, {4}).AddTo(collector);
    EXPECT_EQ(Commands(), Lines());
    EXPECT_EQ(Outcomes(), Lines({"finished scan:ok", "odd scan:failed", "odd live list:released"}));
    ExpectEveryReferenceBack();
}

// Puts a job in every state used by the tests above: sent, waiting behind another, disconnecting,
// connecting with and without a driver reference, a scan that is out and one that waits for its
// turn.
TEST_F(JobCollectorTest, ShutdownReleasesEveryJobOnce)
{
    Connect("ref1", 3);
    Connect("ref2", 4);
    Job("sent", JobTypeRead, "ref1").AddTo(collector);
    Job("pending", JobTypeRead, "ref1").AddTo(collector);
    Job("disconnecting", JobTypeDisconnect, "ref2").AddTo(collector);
    Keep(std::make_unique<FakeConnectJob>(journal, "initiating", "ref3", 6)).AddTo(collector);
    Keep(std::make_unique<FakeConnectJob>(journal, "connecting", "ref4", 7)).AddTo(collector);
    // The last C2Initiate is that of "connecting", so "initiating" stays without a driver
    // reference.
    collector.HandleC2InitiateCref(1, LastUserReference(), 5);
    Scan("scan", JobTypeScan, {2, 3}).AddTo(collector);
    Scan("waiting live list", JobTypeLiveList, {2}).AddTo(collector);
    Outcomes();

    collector.Shutdown();
    Lines outcomes = Outcomes();
    // Sorted because the order in which Shutdown releases the jobs is not part of what is checked.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, Lines({"connecting:released", "disconnecting:released", "initiating:released",
                               "pending:released", "scan:released", "sent:released", "waiting live list:released"}));
    EXPECT_FALSE(collector.HasPendingJobs());
    ExpectEveryReferenceBack();

    // Nothing is left to answer or expire; the lookup tables are empty.
    collector.HandleC2InititatePlus(5);
    collector.HandleC2ReadReqMinus(3);
    // 30 ticks are more than both limits, 3 for data jobs and 25 for scans, so a job left behind
    // would show up as a timeout.
    Tick(30);
    EXPECT_EQ(Outcomes(), Lines());
    Job("read", JobTypeRead, "ref1").AddTo(collector);
    EXPECT_EQ(Outcomes(), Lines({"read:failed"}));
}

TEST_F(JobCollectorTest, UserReferenceWrapsAfter65535)
{
    auto& connect = Keep(std::make_unique<FakeConnectJob>(journal, "connect", "ref1", 5));
    // The counter is wider than 16 bits on purpose: a std::uint16_t is never above 65535, so the
    // loop would not end.
    for (unsigned user = 0; user <= 65535; ++user) {
        connect.AddTo(collector);
        factory.clear();
        // Refusing the connect gives the job back at once, which is why the same object can be
        // filed 65536 times.
        collector.HandleC2InitiateCref(0, static_cast<std::uint16_t>(user), 0);
    }
    journal.clear();
    connect.AddTo(collector);
    // The loop used 0 to 65535, so the next number starts again at 0.
    EXPECT_EQ(Commands(), Lines({"C2Initiate(0,5)"}));
    collector.HandleC2InitiateCref(0, 0, 0);
    EXPECT_EQ(Outcomes(), Lines({"connect:failed"}));
}
