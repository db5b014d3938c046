// The polling loop that runs many stations' coroutines: pauses, socket waits over loopback, name
// lookups off the loop, and stops that end every kind of wait.
#include "monitor/core/PollingLoop.h"
#include "monitor/core/Socketfunc.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "tools/testsupport/WaitUntil.h"
#include "platform/net/TcpListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

using namespace monitor;
using testsupport::waitUntil;
using SteadyClock = std::chrono::steady_clock;

constexpr int PauseMs = 20;
constexpr int Pauses = 5;

// Both parameters are references that the suspended coroutine keeps using, so the context and the
// counter must outlive it. The time is stored after the last pause; until then the caller's start
// value remains.
PollTask<int> pauseSeveralTimes(PollContext& context, std::atomic<long long>& elapsedMs)
{
    const auto start = SteadyClock::now();
    for (int i = 0; i < Pauses; ++i)
        co_await context.Sleep(PauseMs);
    elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    co_return 0;
}

TEST(PollingLoop, ManyStationsShareTheLoopAndNoPauseIsCutShort)
{
    constexpr int Stations = 300;
    std::vector<std::unique_ptr<PollContext>> contexts;
    // Sized once and not grown, because the coroutines hold references to the elements. The
    // contexts are held by pointer for the same reason: their addresses stay the same while the
    // vector grows. The start value -1 would fail the final check if a station never finished its
    // pauses, which expects at least 5 * 20 - 1 = 99 ms.
    std::vector<std::atomic<long long>> elapsed(Stations);
    for (int i = 0; i < Stations; ++i) {
        elapsed[static_cast<std::size_t>(i)] = -1;
        contexts.push_back(std::make_unique<PollContext>(win32::Clock::system()));
        contexts.back()->Start(pauseSeveralTimes(*contexts.back(), elapsed[static_cast<std::size_t>(i)]));
    }
    for (auto& context : contexts)
        ASSERT_TRUE(waitUntil([&] { return context->Ended(); }));
    // A pause counts from the moment the loop resumed the station, a little before the station
    // itself read the clock.
    for (auto& ms : elapsed)
        EXPECT_GE(ms.load(), Pauses * PauseMs - 1);
}

// 99 marks a wait that was not reached. The tests here expect the poll events from a wait that
// succeeded, 0 after a time-out and -1 after a stop.
struct SocketResults {
    int answer = 99;
    int silence = 99;
    bool connected = false;
};

// Connects by name (looked up off the loop), sends a line, waits for the answer, then waits for
// more that never comes.
PollTask<int> askOnce(PollContext& context, std::uint16_t port, SocketResults& results)
{
    net::TcpSocket socket = co_await ConnectWithTimeout(context, "localhost", port, 5000, 5000, 1000);
    results.connected = socket.valid();
    if (!socket.valid())
        co_return -1;
    socket.writeAll("ping", 4, net::Timeout(1000));
    results.answer = co_await context.WaitSocket(socket.fd(), POLLIN, 10000);
    char buffer[8];
    // Takes the answer out of the socket. Left unread, it would make the next wait end at once
    // instead of running into its time-out.
    socket.readSome(buffer, sizeof buffer, net::Timeout(0));
    results.silence = co_await context.WaitSocket(socket.fd(), POLLIN, 100);
    co_return 0;
}

TEST(PollingLoop, ASocketWaitEndsWithTheAnswerOrItsTimeOut)
{
    int error = 0;
    net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 4, &error);
    ASSERT_EQ(error, 0);
    SocketResults results;
    PollContext context(win32::Clock::system());
    context.Start(askOnce(context, listener.port(), results));

    // peer has to stay open until the coroutine has ended: a closed connection also counts as
    // readable, and the second wait would then not give 0.
    net::TcpSocket peer = listener.accept(std::chrono::milliseconds(10000));
    ASSERT_TRUE(peer.valid());
    char request[4];
    ASSERT_EQ(peer.readAll(request, sizeof request, std::chrono::milliseconds(10000)).count, sizeof request);
    peer.writeAll("pong", 4, std::chrono::milliseconds(1000));

    ASSERT_TRUE(waitUntil([&] { return context.Ended(); }));
    EXPECT_TRUE(results.connected);
    EXPECT_TRUE((results.answer & POLLIN) != 0) << results.answer;
    EXPECT_EQ(results.silence, 0);
}

// The pause is far longer than the test, so the socket wait behind it is reached only when a stop
// cuts the pause short. That checks that a stop lasts and also ends waits begun after it.
PollTask<int> waitWithoutEnd(PollContext& context, int fd, int& socketResult, std::atomic<bool>& started)
{
    started = true;
    co_await context.Sleep(600000);
    socketResult = co_await context.WaitSocket(fd, POLLIN, -1);
    co_return 0;
}

// Without the pause, so that the stop meets a socket wait that has no time-out to end it.
PollTask<int> waitForSocketWithoutEnd(PollContext& context, int fd, int& socketResult, std::atomic<bool>& started)
{
    started = true;
    socketResult = co_await context.WaitSocket(fd, POLLIN, -1);
    co_return 0;
}

// The connection is completed by the system but not accepted, and nobody writes to it, so the
// client's socket does not become readable. Both coroutines can wait on the same descriptor
// because neither reads from it.
TEST(PollingLoop, AStopEndsALongPauseAndASocketWaitWithoutTimeOut)
{
    int error = 0;
    net::TcpListener listener = net::TcpListener::listen("127.0.0.1", 0, 4, &error);
    ASSERT_EQ(error, 0);
    net::TcpSocket client = ConnectWithTimeout("127.0.0.1", listener.port(), nullptr, 5000, 5000, 1000);
    ASSERT_TRUE(client.valid());

    int pausedResult = 99;
    int waitingResult = 99;
    PollContext paused(win32::Clock::system());
    PollContext waiting(win32::Clock::system());
    std::atomic<bool> pauseStarted{false}, waitStarted{false};
    paused.Start(waitWithoutEnd(paused, client.fd(), pausedResult, pauseStarted));
    waiting.Start(waitForSocketWithoutEnd(waiting, client.fd(), waitingResult, waitStarted));
    // The flags are set just before the waits begin, so a stop may still come slightly ahead of a
    // wait; it has to end the coroutine in either case.
    ASSERT_TRUE(waitUntil([&] { return pauseStarted && waitStarted; }));

    paused.RequestStop();
    waiting.RequestStop();
    ASSERT_TRUE(waitUntil([&] { return paused.Ended() && waiting.Ended(); }));
    EXPECT_EQ(pausedResult, -1); // the wait after the ended pause ends at once too
    EXPECT_EQ(waitingResult, -1);
}

} // namespace
