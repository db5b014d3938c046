#pragma once
// The driver's command line: "-qvmserver_<name>" asks for the pipe server "QVM_TRACE_SERVER_<name>",
// "-qvmcfgfile_\"<path>\"" names the driver configuration file. Options may stand anywhere and in any
// order; the first occurrence counts. Option names are found without regard to case. The server name
// is taken in lower case (so "-QVMServer_Interface3" serves "..._interface3"); the path keeps its case,
// since file names are case-sensitive here.
#include <string>
#include <string_view>

namespace quandrix {

struct DriverOptions {
    bool serverRequested = false; // "-qvmserver_" was given, even with an empty name
    std::string serverName;       // letters, digits and "_", in lower case
    std::string configPath;       // empty when the option is missing or its path is not quoted
};

// Reads the options from a whole command line.
DriverOptions ParseDriverOptions(std::string_view commandLine);

// The command line of the program's arguments (without the program name), joined by blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

} // namespace quandrix
