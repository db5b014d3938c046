#pragma once
// The driver host stand-in: serves the DTM's pipe "\\.\pipe\QVM_PB_DRV", starts the driver with
// -qvmserver_<name> -qvmcfgfile_"<file>", relays every message unchanged both ways between the DTM
// and the driver's pipe "\\.\pipe\QVM_TRACE_SERVER_<name>", answers the interface-list commands
// itself, and ends with its client.
#include "platform/win32/WakeUp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvmhost {

inline constexpr std::string_view HostPipeName = "\\\\.\\pipe\\QVM_PB_DRV";
inline constexpr std::string_view DriverPipePrefix = "\\\\.\\pipe\\QVM_TRACE_SERVER_";
// The host's values in the registry store, beside the "Path" the DTM reads.
inline constexpr std::string_view RegistryKey = "SOFTWARE\\VELDQUARN\\QVM";
inline constexpr std::string_view ValueDriverProgram = "DriverProgram";
inline constexpr std::string_view ValueDriverConfigFile = "DriverConfigFile";
inline constexpr std::string_view ValueServerName = "ServerName";
inline constexpr std::string_view DefaultServerName = "interface1";

// How long the host waits for its client, for the driver's pipe and for the driver's end.
inline constexpr std::uint32_t ClientWaitMs = 60000;
inline constexpr std::uint32_t DriverPipeWaitMs = 20000;
// One open of the driver's pipe waits this long for the driver to take the connection; the host
// opens again until DriverPipeWaitMs has passed, looking between opens whether the driver still runs.
inline constexpr std::uint32_t DriverPipeOpenWaitMs = 2000;
inline constexpr std::uint32_t DriverEndWaitMs = 10000;

enum ExitCode : int {
    ExitEnded = 0,
    ExitPipeServed = 1, // another host serves the pipe already
    ExitSettings = 2,
    ExitDriverNotStarted = 3,
    ExitNoClient = 4,
    ExitDriverPipe = 5,
};

struct HostSettings {
    std::string driverProgram; // absolute path of the driver program
    std::string configFile;    // the driver's configuration file
    std::string serverName = std::string(DefaultServerName);
};

// Reads the settings from the registry store; an error text when they are missing or unusable.
std::optional<std::string> ReadSettings(HostSettings& settings);

// The host's own answer (with its NUL) to a command it serves itself; none for a command the driver
// gets. `command` as the client sent it, with or without its NUL.
std::optional<std::string> HostAnswer(std::string_view command, std::string_view serverName);

// Runs the host until its client or the driver goes, or `stop` fires. Returns the exit code.
int RunHost(const HostSettings& settings, const win32::WakeUp& stop);

} // namespace qvmhost
