#include "driver/core/PipeServerThread.h"

#include "driver/core/PipeClientHandlerThread.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
