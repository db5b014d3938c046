/*
 * Runs the simulator as a child whose standard output comes back through a pipe, for a test to
 * read one line at a time. A positive pid_ means a child not yet reaped: terminate() and the
 * destructor both wait for it, and terminate() then clears pid_ so that the destructor cannot
 * signal a process id already given back.
 */
#include "tools/headstation-sim/tests/SimProgram.h"

#include "platform/net/SocketAddress.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace simtest {

net::TcpSocket ConnectToStation(std::uint16_t port)
{
    const auto address = net::resolveTcp("127.0.0.1", port).addresses.at(0);
    int error = 0;
    net::TcpSocket socket = net::TcpSocket::open(address.family(), &error);
    EXPECT_EQ(socket.connect(address, kWait), 0) << "no connection to port " << port;
    return socket;
}

SimProgram::SimProgram(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = (testsupport::programDir() / "headstation-sim").string();
    std::vector<char*> argv {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end: while it is open, reading past the child's last line
    // would block instead of reporting the end.
    close(out[1]);
    output_ = fdopen(out[0], "r");
    if (output_ == nullptr)
        close(out[0]);
}

SimProgram::~SimProgram()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr)
        std::fclose(output_);
}

std::string SimProgram::readLine()
{
    // A line longer than 255 characters comes back in pieces over several calls.
    char line[256];
    if (output_ == nullptr || std::fgets(line, sizeof line, output_) == nullptr)
        return {};
    return line;
}

bool SimProgram::terminate()
{
    if (pid_ <= 0)
        return false;
    kill(pid_, SIGTERM);
    int status = 0;
    // This wait has no time limit, so a program that ignores SIGTERM blocks the test here.
    const pid_t ended = waitpid(pid_, &status, 0);
    pid_ = 0;
    return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace simtest
