// The program Sivolant as a process, offscreen, inside a private network namespace with simulated
// devices: it opens its discovery socket on the namespace's adapter (its test datagram reaches the
// devices' side) and ends when it is told to.
#include "discovery/core/tests/SimulatedNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

TEST(Sivolant, StartsAndOpensItsDiscoverySocketInAPrivateNetwork)
{
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::SimulatedNetwork network;
    std::string error;
    ASSERT_TRUE(network.Start(3, &error)) << error;

    char program[] = SIVOLANT_PROGRAM;
    char* argv[] = { program, nullptr };
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    auto sawTest = [&] {
        std::vector<std::string> words;
        network.peer.Run([&] { words = network.responder->requestWords(); });
        return std::find(words.begin(), words.end(), "DISCOVER-TEST") != words.end();
    };
    bool seen = false;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seen && !exited && std::chrono::steady_clock::now() < deadline) {
        seen = sawTest();
        int status = 0;
        exited = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(exited) << "Sivolant ended on its own";
    EXPECT_TRUE(seen);
    if (!exited) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
