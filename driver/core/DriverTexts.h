#pragma once
// Texts and limits of the driver process that are not part of the command language itself: the
// option names of the command line, the version, the log lines of the pipe server and its client
// handlers, and the driver's own refusals.
#include <cstddef>
#include <string>
#include <string_view>

namespace quandrix {

namespace option {
// Option names are matched without regard to case; what follows them keeps its case except the
// server name, which the host program and the driver both use in lower case.
inline constexpr std::string_view ConfigFile = "-qvmcfgfile_";
inline constexpr std::string_view Server = "-qvmserver_";
} // namespace option

namespace version {
inline constexpr std::string_view ProductName = "ZANdrolix QVM driver";
inline constexpr unsigned Major = 1;
inline constexpr unsigned Minor = 2;
inline constexpr unsigned Release = 8;
inline constexpr unsigned Build = 0;
} // namespace version

// "ZANdrolix QVM driver V1.2.8", with build "ZANdrolix QVM driver V1.2.8.0000".
std::string GetVersionText(bool withBuild);
std::string_view GetProductName();

namespace pipelimit {
// A command message carries at most 9,999 bytes; a message of this size or larger is refused.
inline constexpr std::size_t RefusedMessageBytes = 10000;
// Command clients served at a time; the next one is disconnected at once.
inline constexpr int MaxClients = 100;
// Lines each log queue keeps before it refuses more.
inline constexpr long LogQueueLines = 1000;
// The longest first word echoed in the refusal of an over-long message.
inline constexpr std::size_t EchoedWordLength = 64;
} // namespace pipelimit

namespace logtext {
inline constexpr std::string_view UsingPipeName = "Using Pipe name: %s";
inline constexpr std::string_view ServerStarted = "Server thread started";
inline constexpr std::string_view ServerTerminated = "Server thread terminated";
inline constexpr std::string_view ClientStarted = "Client handler thread started";
inline constexpr std::string_view ClientStopped = "Client handler thread stopped";
inline constexpr std::string_view ClientRefusedFull = "Client refused: too many clients";
inline constexpr std::string_view ClientRefusedUser = "Client refused: it runs under another user";
inline constexpr std::string_view ConnectionLost = "Connection with server lost";
inline constexpr std::string_view MessageTooLong = "Message of %zu bytes refused (limit 9999)";
// A dump file of "Debug SavePrms" that could not be written (its reply has no failure form), followed
// by what went wrong, which names the file or folder and the system's reason.
inline constexpr std::string_view DumpNotWritten = "Debug SavePrms failed: ";
} // namespace logtext

namespace driverreply {
// The answer to a head-station command sent before a valid SetClientRole:
// "#<command word> Error,\"Client role not set\"".
std::string ClientRoleRequired(std::string_view commandWord);
// The answer to a message of 10000 bytes or more: "#Wrongformat <first word>", the word cut to
// EchoedWordLength characters.
std::string MessageTooLong(std::string_view message);
} // namespace driverreply

// Names of the dump files of "Debug SavePrms".
namespace dumpfile {
inline constexpr std::string_view Tree = "QVM_Prms.snd";
inline constexpr std::string_view Text = "QVM_Prms.txt";
} // namespace dumpfile

} // namespace quandrix
