// The pipe test client against the driver's own pipe server and against a server that never answers.
#include "driver/core/QvmServer.h"
#include "driver/forms/PipeTestClient.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quandrix;

namespace {

// Stops the server on every way out of the test, including the early return of a failed ASSERT.
// Locals die in reverse order, so the client declared after the guard is gone before the server
// stops.
struct ServerGuard {
    ~ServerGuard() { StopQvmServer(); }
};


} // namespace

TEST(PipeTestClient, TransactionAgainstTheDriversServer)
{
    ASSERT_EQ(StartQvmServer("pipetest", {}), win32::ERROR_SUCCESS);
    ServerGuard guard;
    PipeTestClient client;
    std::string answer;
    std::vector<std::string> log;
    const auto record = [&log](const std::string& line) { log.push_back(line); };

    // A closed client writes nothing.
    EXPECT_EQ(client.PipeTransaction("GetQVMVersion", answer, 100, record), -1);
    EXPECT_TRUE(log.empty());

    ASSERT_EQ(client.Open(QvmServerPipeName("pipetest"), 2000), win32::ERROR_SUCCESS);
    EXPECT_EQ(client.PipeTransaction("GetQVMVersion", answer, 5000, record), 0);
    EXPECT_EQ(answer, "#GetQVMVersion ok,1,0,0,0");
    // A command the server does not know still counts as a completed transaction: the result is 0
    // and the refusal is only in the answer's text.
    EXPECT_EQ(client.PipeTransaction("CheckBusPrm", answer, 5000, record), 0);
    EXPECT_EQ(answer, "#UnknownCommand: 'CheckBusPrm'");
    EXPECT_EQ(log, (std::vector<std::string>{">> GetQVMVersion", "<< #GetQVMVersion ok,1,0,0,0", ">> CheckBusPrm",
                                             "<< #UnknownCommand: 'CheckBusPrm'"}));
    // Nothing waiting to be read.
    EXPECT_EQ(client.ReadPipeMessage(answer, 0), 0);
}

TEST(PipeTestClient, AServerThatDoesNotAnswerGivesAnEmptyAnswer)
{
    const std::string name = "\\\\.\\pipe\\QVM_TRACE_SERVER_silent";
    win32::PipeServer server;
    ASSERT_EQ(server.create(name), win32::ERROR_SUCCESS);
    win32::MessagePipe serverEnd;
    // accept waits for a client, so it runs beside the Open call below.
    std::thread acceptor([&] { server.accept(serverEnd, 5000); });
    PipeTestClient client;
    const std::uint32_t opened = client.Open(name, 5000);
    // Joined before the ASSERT, because returning from the test with a joinable thread would
    // terminate the program.
    acceptor.join();
    ASSERT_EQ(opened, win32::ERROR_SUCCESS);

    // Filled beforehand to show that an unanswered transaction clears the old text.
    std::string answer = "stale";
    std::vector<std::string> log;
    EXPECT_EQ(client.PipeTransaction("Connect", answer, 20, [&log](const std::string& line) { log.push_back(line); }), 0);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(log, (std::vector<std::string>{">> Connect", "<< "}));
    std::string received;
    ASSERT_EQ(serverEnd.readMessage(received, 1000), win32::ERROR_SUCCESS);
    // The explicit length 8 keeps the terminating NUL, which travels as part of the message: seven
    // letters plus one.
    EXPECT_EQ(received, std::string("Connect\0", 8));

    // The server goes away: the pipe is broken.
    serverEnd.close();
    // A broken pipe gives -2, unlike the 0 for a pipe with nothing waiting.
    EXPECT_EQ(client.ReadPipeMessage(answer, 1000), -2);
    EXPECT_EQ(client.PipeTransaction("Connect", answer, 20), -1);
}
