#include "driver/core/PipeServerThread.h"

#include "driver/core/PipeClientHandlerThread.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using namespace quandrix;

namespace {

constexpr const char* PipeName = "\\\\.\\pipe\\QVM_TRACE_SERVER_test";

class PipeServerTest : public testing::Test {
protected:
    void StartServer()
    {
        server = std::make_unique<PipeServerThread>(PipeName, true);
        ASSERT_EQ(server->PipeError(), win32::ERROR_SUCCESS);
        server->Resume();
    }

    static win32::MessagePipe Open()
    {
        win32::MessagePipe pipe;
        EXPECT_EQ(win32::MessagePipe::open(PipeName, pipe, 5000), win32::ERROR_SUCCESS);
        return pipe;
    }

    static std::string Transact(win32::MessagePipe& pipe, std::string_view command)
    {
        EXPECT_EQ(pipe.write(command, 5000), win32::ERROR_SUCCESS);
        std::string reply;
        EXPECT_EQ(pipe.readMessage(reply, 5000), win32::ERROR_SUCCESS);
        return reply;
    }

    // Waits (bounded) until the server runs `count` clients.
    bool WaitForClientCount(int count)
    {
        for (int i = 0; i < 1000 && server->GetClientCount() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return server->GetClientCount() == count;
    }

    std::vector<std::string> PumpedLines()
    {
        std::vector<std::string> lines;
        server->PumpLog([&](const std::string& line) { lines.push_back(line.substr(line.find(": ") + 2)); }, 1000);
        return lines;
    }

    std::unique_ptr<PipeServerThread> server;
};

} // namespace

TEST_F(PipeServerTest, DefaultHandlerAnswersTheVersionWithATerminatingNul)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    win32::MessagePipe pipe = Open();
    EXPECT_EQ(Transact(pipe, std::string("getqvmversion\0trailing", 22)), std::string("#GetQVMVersion ok,0,0,1,0\0", 26));
    EXPECT_EQ(Transact(pipe, "Hello"), std::string("#UnknownCommand: 'Hello'\0", 25));
}

TEST_F(PipeServerTest, OverLongMessageIsRefusedAndTheClientStaysServed)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    win32::MessagePipe pipe = Open();
    const std::string longest = "X" + std::string(9998, 'y'); // 9,999 bytes: still a command
    EXPECT_EQ(Transact(pipe, longest), "#UnknownCommand: '" + longest + "'" + std::string(1, '\0'));
    for (std::size_t size : {std::size_t{10000}, std::size_t{10001}, std::size_t{70000}}) {
        const std::string message = "C2WriteReq 1,2,3,4,0x" + std::string(size - 21, 'A');
        EXPECT_EQ(Transact(pipe, message), std::string("#Wrongformat C2WriteReq\0", 24)) << size;
    }
    EXPECT_EQ(Transact(pipe, std::string(12000, 'z')), "#Wrongformat " + std::string(64, 'z') + std::string(1, '\0'));
    EXPECT_EQ(Transact(pipe, "GetQVMVersion"), std::string("#GetQVMVersion ok,0,0,1,0\0", 26));
    EXPECT_EQ(server->GetClientCount(), 1);
}

TEST_F(PipeServerTest, ClientThatLeavesIsLoggedAndRemoved)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    {
        win32::MessagePipe pipe = Open();
        ASSERT_TRUE(WaitForClientCount(1));
    }
    ASSERT_TRUE(WaitForClientCount(0));
    const std::vector<std::string> lines = PumpedLines();
    const std::vector<std::string> expected = {"Using Pipe name: \\\\.\\pipe\\QVM_TRACE_SERVER_test", "Server thread started",
                                               "Client handler thread started", "Connection with server lost",
                                               "Client handler thread stopped"};
    EXPECT_EQ(lines, expected);
}

TEST_F(PipeServerTest, TheHundredAndFirstClientIsDisconnected)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::vector<win32::MessagePipe> clients;
    for (int i = 0; i < 100; ++i)
        clients.push_back(Open());
    ASSERT_TRUE(WaitForClientCount(100));

    win32::MessagePipe extra = Open();
    std::string reply;
    EXPECT_EQ(extra.readMessage(reply, 5000), win32::ERROR_BROKEN_PIPE);
    EXPECT_EQ(server->GetClientCount(), 100);
    EXPECT_EQ(Transact(clients.back(), "GetQVMVersion"), std::string("#GetQVMVersion ok,0,0,1,0\0", 26));

    // One leaves: the next one is served again.
    clients.front().close();
    ASSERT_TRUE(WaitForClientCount(99));
    win32::MessagePipe next = Open();
    EXPECT_EQ(Transact(next, "GetQVMVersion"), std::string("#GetQVMVersion ok,0,0,1,0\0", 26));
}

TEST_F(PipeServerTest, DestroyingTheServerStopsItsConnectedClients)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    win32::MessagePipe pipe = Open();
    ASSERT_TRUE(WaitForClientCount(1));
    PumpedLines();
    server.reset();
    std::string reply;
    EXPECT_EQ(pipe.readMessage(reply, 5000), win32::ERROR_BROKEN_PIPE);
}

namespace {

// What the recording handler shares with the test: the pass runner it hands out, and where its idle
// hooks ran.
struct PassRecord {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<bool()> runner;
    const std::thread::id testThread = std::this_thread::get_id();
    int handlerPasses = 0;      // passes the handler ran on its own thread
    int callerPasses = 0;       // passes run through the runner on the test's thread
    std::string pendingReply;   // queued work for the hooks, as a frame from another thread would be
    bool holdMessage = false;   // OnMessage waits until released
    bool inMessage = false;
    std::uint32_t nextWaitMs = win32::INFINITE; // the wait the next pass asks for, then INFINITE

    template <class Predicate> bool WaitFor(Predicate predicate)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), predicate);
    }
};

// A handler that sleeps until a message comes, sends the pending reply from its idle hooks and can be
// held inside a message.
class RecordingHandler : public PipeClientHandlerThread {
public:
    RecordingHandler(bool createSuspended, PassRecord& record) : PipeClientHandlerThread(createSuspended), record_(record)
    {
        record_.runner = PassRunner();
    }
    ~RecordingHandler() override { StopThread(); }

protected:
    int OnMessage(std::string_view) override
    {
        std::unique_lock lock(record_.mutex);
        record_.inMessage = true;
        record_.changed.notify_all();
        record_.changed.wait(lock, [&] { return !record_.holdMessage; });
        record_.inMessage = false;
        return 0;
    }
    int OnIdle1() override
    {
        std::string reply;
        {
            std::lock_guard lock(record_.mutex);
            ++(std::this_thread::get_id() == record_.testThread ? record_.callerPasses : record_.handlerPasses);
            reply = std::exchange(record_.pendingReply, {});
            record_.changed.notify_all();
        }
        SendReply(reply);
        return 0;
    }
    std::uint32_t IdleWaitMs() override
    {
        std::lock_guard lock(record_.mutex);
        return std::exchange(record_.nextWaitMs, win32::INFINITE);
    }

private:
    PassRecord& record_;
};

class RecordingServer : public PipeServerThread {
public:
    explicit RecordingServer(PassRecord& record) : PipeServerThread(::PipeName, true), record_(record) {}
    ~RecordingServer() override { StopServing(); }

protected:
    std::unique_ptr<PipeClientHandlerThread> CreateClientHandler(bool createSuspended) override
    {
        return std::make_unique<RecordingHandler>(createSuspended, record_);
    }

private:
    PassRecord& record_;
};

// Calls the runner until the handler has gone to sleep and the runner ran a pass (bounded).
bool RunWhenAsleep(PassRecord& record)
{
    for (int i = 0; i < 1000; ++i) {
        if (record.runner())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST(PipeClientHandlerPassRunner, RunsTheHooksOnTheCallersThreadOnlyWhileTheHandlerSleeps)
{
    PassRecord record;
    auto server = std::make_unique<RecordingServer>(record);
    ASSERT_EQ(server->PipeError(), win32::ERROR_SUCCESS);
    server->Resume();
    win32::MessagePipe pipe;
    ASSERT_EQ(win32::MessagePipe::open(PipeName, pipe, 5000), win32::ERROR_SUCCESS);

    // Asleep after its first pass: the pass runs here, and its reply reaches the client without
    // the handler waking.
    ASSERT_TRUE(record.WaitFor([&] { return record.handlerPasses == 1; }));
    {
        std::lock_guard lock(record.mutex);
        record.pendingReply = "routed";
    }
    ASSERT_TRUE(RunWhenAsleep(record));
    std::string reply;
    ASSERT_EQ(pipe.readMessage(reply, 5000), win32::ERROR_SUCCESS);
    EXPECT_EQ(reply, std::string("routed\0", 7));
    {
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.callerPasses, 1);
        EXPECT_EQ(record.handlerPasses, 1);
    }

    // Working: nothing runs on the caller's thread.
    {
        std::lock_guard lock(record.mutex);
        record.holdMessage = true;
    }
    ASSERT_EQ(pipe.write("hold", 5000), win32::ERROR_SUCCESS);
    ASSERT_TRUE(record.WaitFor([&] { return record.inMessage; }));
    EXPECT_FALSE(record.runner());
    {
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.callerPasses, 1);
        record.holdMessage = false;
        record.changed.notify_all();
    }
    ASSERT_TRUE(record.WaitFor([&] { return record.handlerPasses == 2; }));

    // A pass that asks for a shorter wait than the handler sleeps for wakes the handler.
    {
        std::lock_guard lock(record.mutex);
        record.nextWaitMs = 20;
    }
    ASSERT_TRUE(RunWhenAsleep(record));
    EXPECT_TRUE(record.WaitFor([&] { return record.handlerPasses == 3; }));

    // Gone: the runner outlives the handler and runs nothing.
    const std::function<bool()> runner = record.runner;
    server.reset();
    EXPECT_FALSE(runner());
    EXPECT_EQ(record.callerPasses, 2);
}
