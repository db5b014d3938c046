#pragma once
// What the simulator's tests share: how long a test waits for a socket, a connection to a station's
// port on loopback, and the simulator program
// headstation-sim run as a process (started with arguments, its standard output read line by line,
// ended by SIGTERM; a program still running when the object goes, after a test failed early, is
// killed and reaped).
#include "platform/net/TcpSocket.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace simtest {

// A test's bound for one connect, read or write on the simulator's sockets.
inline constexpr std::chrono::milliseconds kWait{5000};

// A connection to the port on 127.0.0.1; a failed connect fails the test and gives a closed socket.
net::TcpSocket ConnectToStation(std::uint16_t port);

class SimProgram {
public:
    explicit SimProgram(const std::vector<std::string>& arguments);
    ~SimProgram();
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of its output (with its line end); empty once the output has ended.
    std::string readLine();
    // Sends SIGTERM and waits for the end; true when the program exited with status 0.
    bool terminate();

private:
    pid_t pid_ = 0;
    std::FILE* output_ = nullptr;
};

} // namespace simtest
