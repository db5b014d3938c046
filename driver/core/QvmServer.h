#pragma once
// The driver's one pipe server, "QVM_TRACE_SERVER_<server name>", as the program and its forms use it.
// Called from the user-interface thread.
#include "driver/core/HeadStationSession.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quandrix {

// "\\.\pipe\QVM_TRACE_SERVER_<server name>"
std::string QvmServerPipeName(std::string_view serverName);

// The session every new command client gets (set before StartQvmServer; none: an offline session).
void SetHeadStationSessionFactory(HeadStationSessionFactory factory);

// Starts the server when none runs. ERROR_SUCCESS (also when one runs already), or why the pipe could
// not be created (no server then runs).
std::uint32_t StartQvmServer(std::string_view serverName, const std::filesystem::path& configPath);
// Stops the server with its client handlers and waits for them.
void StopQvmServer();
// Running command clients; 0 without a server.
int GetQvmClientCount();
// Hands pending log lines of the server and its clients to `sink`.
void PumpQvmServerLog(const std::function<void(const std::string&)>& sink, int linesPerClient = 20);

} // namespace quandrix
