// Ferrovane, the network health monitor: one instance per user, "/tray" starts it without its window.
// The program ends when its main window closes (Exit, the close box, or SIGTERM/SIGINT taken as a
// close request, as at the end of a desktop session), after the window has saved config.ini. A close
// request cancels the open dialogs first; an update window that refuses to close asks once and keeps
// the program running, and the next request asks again.
//
// For the demonstration and for tests, ZANDROLIX_FERROVANE_REPORT=<seconds> makes the program print
// what its device rows show after that many seconds ("row <n>: <name> | <serial> | <sw rev.> |
// <uptime> | <url> | icon <i>", then "light <image index>") and choose File > Exit, which saves the
// settings and ends the program as the user's Exit does.
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/EntryForms.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/InstanceLock.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormMain.h"
#include "platform/ui/StopRequest.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

using namespace monitor::forms;

void PrintRows(TFormMain& form)
{
    DeviceListModel* model = form.Devices();
    for (int row = 0; row < model->rowCount(); ++row) {
        std::string line = "row " + std::to_string(row) + ":";
        for (int column = 0; column < DeviceListModel::ColumnCount; ++column)
            line += (column ? " | " : " ") + model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
        const int device = model->DeviceIndex(row);
        line += " | icon " + std::to_string(TrafficIconIndex(form.Handler()->GetDeviceSnapshot(device, nullptr)));
        std::printf("%s\n", line.c_str());
    }
    std::printf("light %d\n", TrafficLightImageIndex(form.Handler()->GetGlobalSnapshot()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    ui::InstallStopSignals({SIGTERM, SIGINT});
    QApplication application(argc, argv);
    InstanceLock instance(InstanceName);
    if (!instance.Held()) {
        // On a platform without a screen nobody could close the box: the text goes to standard error.
        std::fprintf(stderr, "%s\n", MultipleInstances);
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            ShowError(nullptr, MultipleInstances);
        return 0;
    }
    QApplication::setApplicationName(QString::fromUtf8(ProgramName));
    // The main window's close ends the program in every mode; closing the last of the other windows
    // (a message box while the main window is in the tray) does not.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallEntryForms();
    try {
        TFormMain form;
        QObject::connect(&form, &TFormMain::Closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
        ui::CloseOnStopRequest(&form, [&form] { form.close(); });
        bool tray = false;
        for (int i = 1; i < argc; ++i)
            tray = tray || std::strcmp(argv[i], TrayArgument) == 0;
        // Without a notification area "/tray" would leave a program nobody can reach.
        if (tray && QSystemTrayIcon::isSystemTrayAvailable()) {
            form.StartUpdates();
        } else {
            form.show();
        }
        if (const char* report = std::getenv("ZANDROLIX_FERROVANE_REPORT")) {
            const int seconds = std::atoi(report);
            QTimer::singleShot(std::max(1, seconds) * 1000, &form, [&form] {
                PrintRows(form);
                // Ends the program as the user's File > Exit does.
                if (auto* exit = form.findChild<QAction*>(QStringLiteral("Exit1")))
                    exit->trigger();
            });
        }
        return application.exec();
    } catch (const std::exception& error) {
        ShowError(nullptr, error.what());
        return 1;
    }
}
