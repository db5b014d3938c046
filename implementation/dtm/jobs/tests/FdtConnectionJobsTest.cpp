// The FDT connect, data-exchange and disconnect jobs with the real handler, adapter and the fake
// driver on the real pipe, answered to a recording caller on the frame's apartment thread.
#include "implementation/dtm/jobs/tests/FdtJobsTestSupport.h"

using namespace fdtjobstest;
using dtmtest::AttributeOf;
using Lines = std::vector<std::string>;

// Drives the connect, read, write and disconnect jobs from the FDT request to the recorded answer,
// with the driver's side scripted: setScript ties an exact command line to the replies it brings.
// ConnectStation yields the reference that later requests carry, and answers are counted per kind
// of callback, so AnswerOf needs the running number of the answer it wants. Time-outs advance only
// by Tick. A request that is taken returns VARIANT_TRUE and reports its result in the answer's
// errorCode; one that cannot be taken returns VARIANT_FALSE and sends the driver nothing.
TEST_F(FdtJobsTest, ConnectReadWriteAndDisconnectAnswerTheCaller)
{
    const std::string reference = ConnectStation(5, 3);
    ASSERT_FALSE(reference.empty());
    const std::string connected = log.callsOf(Connected).at(0).arguments.back();
    EXPECT_EQ(AttributeOf(connected, "busAddress"), "5");
    EXPECT_EQ(AttributeOf(connected, "api"), "0");
    EXPECT_EQ(AttributeOf(connected, "errorCode"), "000000");
    EXPECT_TRUE(handler->GetConnectionList()->Contains(_bstr_t::fromUtf8(reference)));

    // The request's reference may be written in upper case: the answer carries the listed one.
    std::string upper = reference;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The station was connected as (5, 3): 5 is the bus address, while the driver's commands name
    // the connection by 3. Slot 1 and index 47 follow it, and the reply carries 2 bytes, 0x0A0B,
    // which the answer must show as "0A0B".
    driver.setScript("C2ReadReq 3,1,47,254", {"#C2ReadReq+ 3,1,47,2,0x0A0B"});
    ASSERT_EQ(Transaction("r1", ReadRequest(upper, 1, 47)), VARIANT_TRUE);
    const std::string read = AnswerOf(Answered, 1);
    EXPECT_NE(read.find("ReadResponse"), std::string::npos) << read;
    EXPECT_EQ(AttributeOf(read, "byteArray"), "0A0B");
    EXPECT_EQ(AttributeOf(read, "slot"), "1");
    EXPECT_EQ(AttributeOf(read, "index"), "47");
    EXPECT_EQ(AttributeOf(read, "communicationReference"), reference);
    EXPECT_EQ(AttributeOf(read, "errorCode"), "000000");

    // The length in the command comes from the request's data: "0A0B0C" is six hexadecimal digits,
    // so 3 bytes.
    driver.setScript("C2WriteReq 3,1,47,3,0x0A0B0C", {"#C2WriteReq+ 3,1,47,3"});
    ASSERT_EQ(Transaction("w1", WriteRequest(reference, 1, 47, "0A0B0C")), VARIANT_TRUE);
    const std::string written = AnswerOf(Answered, 2);
    EXPECT_NE(written.find("WriteResponse"), std::string::npos) << written;
    EXPECT_EQ(AttributeOf(written, "errorCode"), "000000");

    driver.setScript("C2Abort 3,0,0", {"#C2Abort 3,0,0"});
    ASSERT_EQ(Disconnect("d1", DisconnectRequest(reference)), VARIANT_TRUE);
    const std::string disconnected = AnswerOf(Disconnected, 1);
    EXPECT_EQ(AttributeOf(disconnected, "errorCode"), "000000");
    EXPECT_EQ(AttributeOf(disconnected, "busAddress"), "5");
    EXPECT_FALSE(handler->GetConnectionList()->Contains(_bstr_t::fromUtf8(reference)));
    // The exact list also shows that the upper-case reference was resolved to connection 3, and
    // that no command was sent twice.
    EXPECT_EQ(driver.commands(),
              Lines({"C2Initiate 0,5", "C2ReadReq 3,1,47,254", "C2WriteReq 3,1,47,3,0x0A0B0C", "C2Abort 3,0,0"}));
}

TEST_F(FdtJobsTest, RefusalsAndTimeOutsAnswerWithTheirErrorCodes)
{
    const std::string reference = ConnectStation(5, 3);
    ASSERT_FALSE(reference.empty());
    struct Row {
        const char* name;
        std::string request;
        std::vector<std::string> replies;
        int ticks;
        const char* errorCode;
        const char* element;
    };
    // A refusal by the driver and a reply whose data cannot be read as hexadecimal both end in
    // 000009; only the row without replies runs into the time-out and its 000007.
    const std::vector<Row> rows = {
        {"refused read", ReadRequest(reference, 1, 47), {"#C2ReadReq- 3,0,0,0"}, 0, "000009", "ReadResponse"},
        {"read not hexadecimal", ReadRequest(reference, 1, 47), {"#C2ReadReq+ 3,1,47,2,0xZZ"}, 0, "000009",
         "ReadResponse"},
        {"refused write", WriteRequest(reference, 1, 47, "0A0B0C"), {"#C2WriteReq- 3,0,0,0"}, 0, "000009",
         "WriteResponse"},
        {"read without answer", ReadRequest(reference, 1, 47), {}, 3, "000007", "ReadResponse"},
    };
    std::size_t answers = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both commands get the row's replies, though its request triggers only one of them, so
        // the loop need not know whether the row reads or writes.
        driver.setScript("C2ReadReq 3,1,47,254", row.replies);
        driver.setScript("C2WriteReq 3,1,47,3,0x0A0B0C", row.replies);
        ASSERT_EQ(Transaction(row.name, row.request), VARIANT_TRUE);
        if (row.ticks != 0) {
            // The command must have reached the driver before time moves, so that the ticks count
            // against a read that is already waiting for its reply.
            ASSERT_TRUE(driver.waitForCommands(1));
            Tick(row.ticks - 1);
            EXPECT_EQ(log.callsOf(Answered).size(), answers) << "not before the last tick";
            Tick(1);
        }
        // The connection is shared by the rows, so the answer count runs on. In the last row three
        // answers exist: two ticks must leave it at 3, and the third tick brings number 4.
        const std::string answer = AnswerOf(Answered, ++answers);
        EXPECT_NE(answer.find(row.element), std::string::npos) << answer;
        EXPECT_EQ(AttributeOf(answer, "errorCode"), row.errorCode) << answer;
        EXPECT_EQ(AttributeOf(answer, "byteArray"), "");
        if (row.ticks != 0) {
            EXPECT_TRUE(logger.has("CJobDataExchange timed out!"));
            // The late answer of the expired read is absorbed before the next command goes.
            driver.send("#C2ReadReq- 3,0,0,0");
        }
        driver.clearCommands();
    }
}

TEST_F(FdtJobsTest, AConnectWithoutAnswerTimesOutAndAConnectOverABrokenPipeIsRefusedAtOnce)
{
    // This reply names connection 3 but does not complete the connect, so the job goes on waiting:
    // two ticks bring no answer, the third brings 000007.
    driver.setScript("C2Initiate 0,5", {"#C2InitiateCref ok,0,3"});
    ASSERT_EQ(Connect("c1", ConnectRequest(5)), VARIANT_TRUE);
    ASSERT_TRUE(driver.waitForCommands(1));
    Drain();
    Tick(2);
    EXPECT_TRUE(log.callsOf(Connected).empty());
    Tick(1);
    const std::string timedOut = AnswerOf(Connected, 1);
    EXPECT_EQ(AttributeOf(timedOut, "errorCode"), "000007") << timedOut;
    EXPECT_TRUE(logger.has("--> CJobConnect timed out!"));
    EXPECT_EQ(handler->GetConnectionList()->GetCount(), 0);

    driver.clearCommands();
    driver.closeClient();
    // The adapter notices the closed pipe in its own time; without this wait the second connect
    // could still find the pipe state unbroken.
    ASSERT_TRUE(testsupport::waitUntil([&] { return adapter->GetPipeErrorState() == CQVMAdapter::PipeErrorBroken; }));
    ASSERT_EQ(Connect("c2", ConnectRequest(5)), VARIANT_TRUE);
    const std::string refused = AnswerOf(Connected, 2);
    EXPECT_EQ(AttributeOf(refused, "errorCode"), "000009") << refused;
    EXPECT_EQ(handler->GetConnectionList()->GetCount(), 0);
    EXPECT_TRUE(driver.commands().empty());
}

TEST_F(FdtJobsTest, RequestsTheJobsCannotTakeAreRefused)
{
    // The same protocol identifier in upper case is accepted by the end-to-end test, so the
    // comparison depends on the case of the letters.
    EXPECT_EQ(Connect("c1", ConnectRequest(5), "036d1499-387b-11d4-86e1-00e0987270b9"), VARIANT_FALSE);
    EXPECT_EQ(Connect("c2", "<FDT"), VARIANT_FALSE);
    EXPECT_EQ(Transaction("t1", ReadRequest("no-such-reference", 1, 1)), VARIANT_FALSE);
    EXPECT_EQ(Disconnect("d1", DisconnectRequest("no-such-reference")), VARIANT_FALSE);
    Drain();
    EXPECT_TRUE(driver.commands().empty());
}
