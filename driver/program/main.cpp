// Quandrix, the Ethernet driver process: serves the QVM command language on the pipe
// "QVM_TRACE_SERVER_<name>" when started with -qvmserver_<name>, reads the head station's address from
// the file given with -qvmcfgfile_"<path>", and ends when its command client goes away or on SIGTERM.
#include "driver/core/DriverOptions.h"
#include "driver/core/PipeLostState.h"
#include "driver/core/QvmHeadStationSession.h"
#include "driver/core/QvmServer.h"
#include "driver/core/WebPageOpener.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
}

void InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quandrix;
    InstallSignalHandlers();
    const DriverOptions options = ParseDriverOptions(JoinCommandLine(argc, argv));

    // Every command client gets its own PROFIBUS master client to the head station.
    SetHeadStationSessionFactory(QvmHeadStationSessionFactory());
    if (options.serverRequested) {
        if (const std::uint32_t error = StartQvmServer(options.serverName, options.configPath); error != 0) {
            std::fprintf(stderr, "Quandrix: cannot serve the pipe %s (error %u)\n",
                         QvmServerPipeName(options.serverName).c_str(), error);
            return 1;
        }
    }

    // The watch: ends the program once the command client's pipe is lost; serves the web-page
    // requests of "Show" and passes the server's log on to standard error.
    PipeLostState& pipeLost = ProcessPipeLostState();
    const auto printLine = [](const std::string& line) { std::fprintf(stderr, "Quandrix: %s\n", line.c_str()); };
    while (!stopRequested) {
        pipeLost.WaitWhileRunning(std::chrono::milliseconds(200));
        PumpQvmServerLog(printLine);
        ServeWebPageRequest();
        if (pipeLost.Watch())
            break;
    }

    StopQvmServer();
    return 0;
}
