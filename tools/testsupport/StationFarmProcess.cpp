/*
 * Runs the simulator as a child process and learns its ports from its standard output through a
 * pipe. Start() ends an earlier child, spawns the new one and blocks on its lines until there is
 * one port per station or the output ends. When ports are short, pid_ stays set, so Stop() can
 * still end and reap the child.
 */
#include "tools/testsupport/StationFarmProcess.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

bool StationFarmProcess::Start(const std::string& simulator, unsigned stations, const std::string& side)
{
    Stop();
    ports_.clear();
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string count = std::to_string(stations);
    const char* argv[] = {simulator.c_str(), "--count", count.c_str(), "--sides", side.c_str(), nullptr};
    const int spawned =
        posix_spawn(&pid_, simulator.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or fgets would never see the end of the output when
    // the child exits early.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        pid_ = -1;
        return false;
    }
    // One line per station and side once it listens: "headstation 1 http 127.0.0.1:40313".
    FILE* lines = fdopen(out[0], "r");
    if (lines == nullptr) {
        close(out[0]);
        return false;
    }
    const std::string format = "headstation %u " + side + " %63[^:]:%u";
    char line[256];
    while (ports_.size() < stations && std::fgets(line, sizeof line, lines)) {
        unsigned number = 0;
        char address[64];
        unsigned port = 0;
        if (std::sscanf(line, format.c_str(), &number, address, &port) == 3)
            ports_.push_back(static_cast<std::uint16_t>(port));
    }
    std::fclose(lines);
    return ports_.size() == stations;
}

void StationFarmProcess::Stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace testsupport
