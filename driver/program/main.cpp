// Quandrix, the Ethernet driver process: a tray program that serves the QVM command language on the
// pipe "QVM_TRACE_SERVER_<name>" when started with -qvmserver_<name>, reads the head station's address
// from the file given with -qvmcfgfile_"<path>", and ends when it is shut down from its main form, when
// its command client goes away, at the end of the desktop session, or on SIGTERM.
#include "driver/core/DriverOptions.h"
#include "driver/core/QvmHeadStationSession.h"
#include "driver/core/QvmServer.h"
#include "driver/forms/DriverForms.h"
#include "platform/ui/StopRequest.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

void InstallSignalHandlers()
{
    ui::InstallStopSignals({SIGTERM, SIGINT, SIGHUP});
    std::signal(SIGPIPE, SIG_IGN);
}

// The driver host may start the driver where no desktop runs; it still serves its pipe then, with its
// forms on the offscreen platform.
void UseOffscreenWithoutDesktop()
{
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quandrix;
    InstallSignalHandlers();
    const DriverOptions options = ParseDriverOptions(JoinCommandLine(argc, argv));
    UseOffscreenWithoutDesktop();

    QApplication application(argc, argv);
    // The forms are hidden most of the time; only the main form's end ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    int exitCode = 0;
    try {
        DriverForms forms(options.configPath);
        QObject::connect(&forms.MainAppForm, &TMainAppForm::Closed, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);

        // Every command client gets its own PROFIBUS master client to the head station.
        SetHeadStationSessionFactory(QvmHeadStationSessionFactory());
        if (options.serverRequested) {
            if (const std::uint32_t error = StartQvmServer(options.serverName, options.configPath); error != 0) {
                std::fprintf(stderr, "Quandrix: cannot serve the pipe %s (error %u)\n",
                             QvmServerPipeName(options.serverName).c_str(), error);
                return 1;
            }
        }
        forms.Start();

        ui::WatchStopRequest(&forms.MainAppForm, [&forms] { forms.MainAppForm.CloseProgram(); });

        QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quandrix: %s\n", error.what());
        exitCode = 1;
    } catch (...) {
        std::fprintf(stderr, "Quandrix: unknown exception\n");
        exitCode = 1;
    }
    StopQvmServer();
    return exitCode;
}
