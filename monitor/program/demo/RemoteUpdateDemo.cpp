// A remote firmware update through the monitor's remote update window, offscreen, as a user runs it:
// the head station is watched until its data server names its update port, the package is checked,
// the window's "Apply update to selected devices" is clicked and the confirmation accepted, and the
// rows' update state is printed until the update ends. The head station then has to come back with
// the package's version.
//   ferrovane-update-demo --port HTTPPORT --package FILE [--host 127.0.0.1] [--user admin] [--password TEXT]
// Exit code 0 when the update finished successfully and the station reports the new version.
#include "monitor/core/HandlerSettings.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/TFormRemoteUpdate.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace monitor;
using namespace monitor::forms;
using Clock = std::chrono::steady_clock;

int Usage()
{
    std::fprintf(stderr, "usage: ferrovane-update-demo --port HTTPPORT --package FILE [--host ADDRESS] [--user NAME] "
                         "[--password TEXT]\n");
    return 2;
}

// Runs the event loop until ready() holds or the time is up.
bool WaitFor(const std::function<bool()>& ready, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string host = "127.0.0.1";
    std::string user = "admin";
    std::string password;
    std::string packagePath;
    unsigned long port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--host")
            host = value;
        else if (option == "--port")
            port = std::strtoul(value, nullptr, 10);
        else if (option == "--user")
            user = value;
        else if (option == "--password")
            password = value;
        else if (option == "--package")
            packagePath = value;
        else
            return Usage();
    }
    if (argc % 2 == 0 || port == 0 || port > 65535 || packagePath.empty())
        return Usage();
    QApplication application(argc, argv);

    int code = 0;
    std::string reason;
    const package::ZanDrolixPackage package(packagePath, &code, &reason);
    if (code != 0) {
        std::fprintf(stderr, "Unable to use update package: %s\n", reason.c_str());
        return 1;
    }
    std::printf("package %s: version %s\n", packagePath.c_str(), package.GetVersionText().c_str());

    HandlerSettings settings;
    ZDHandler handler(&settings, "Ferrovane/1.0");
    ZanDrolixConfigStruct config;
    config.address = host.c_str();
    config.port = static_cast<std::uint16_t>(port);
    config.userName = user.c_str();
    config.password = password.c_str();
    const int device = handler.AddDevice(config, false);
    if (device < 0 || !WaitFor([&] { return handler.HasUpdatePort(device) && handler.GetSoftwareVersion(device) != 0; },
                               std::chrono::seconds(30))) {
        std::fprintf(stderr, "demo: the head station at %s:%lu shows no update port\n", host.c_str(), port);
        return 1;
    }
    char text[256] = {};
    handler.GetSoftwareRevision(device, text, sizeof text);
    std::printf("head station %s:%lu: software %s, update port known\n", host.c_str(), port, text);

    ui::SetPromptFunction([](QDialog& dialog) {
        if (auto* confirm = qobject_cast<TFormFirmwareUpdateConfirm*>(&dialog)) {
            std::printf("confirmation: %s\n", confirm->LabelMessage->text().toStdString().c_str());
            confirm->CheckBoxConfirm->click();
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            std::printf("message: %s\n", box->text().toStdString().c_str());
        return int(QDialog::Rejected);
    });
    bool finished = false;
    {
        TFormRemoteUpdate form(nullptr, false, 0, &package, handler);
        // The window's first refresh enables "Apply" for the checked rows.
        WaitFor([&] {
            form.TimerUpdateStateTimer();
            return form.ButtonApplyUpdate->isEnabled();
        }, std::chrono::seconds(10));
        if (form.ListViewDevices->topLevelItemCount() != 1 || !form.ButtonApplyUpdate->isEnabled()) {
            std::fprintf(stderr, "demo: the remote update window offers no update\n");
            return 1;
        }
        form.ButtonApplyUpdate->click();
        QString shown;
        const auto state = [&] { return form.ListViewDevices->topLevelItem(0)->text(4); };
        WaitFor([&] {
            form.TimerUpdateStateTimer();
            const QString now = state();
            // Progress counts change often: a state is printed when its words change.
            const QString words = now.section(QLatin1Char('('), 0, 0);
            if (words != shown.section(QLatin1Char('('), 0, 0))
                std::printf("update state: %s\n", now.toStdString().c_str());
            shown = now;
            std::fflush(stdout);
            return now == QLatin1String("Finished successfully") || now.startsWith(QLatin1String("Error")) ||
                   now.startsWith(QLatin1String("Timeout"));
        }, std::chrono::minutes(6));
        finished = state() == QLatin1String("Finished successfully");
    }
    ui::SetPromptFunction({});
    if (!finished) {
        std::fprintf(stderr, "demo: the remote update did not finish successfully\n");
        return 1;
    }
    handler.GetSoftwareRevision(device, text, sizeof text);
    std::printf("head station back with software %s\n", text);
    return handler.GetSoftwareVersion(device) == package.GetVersion() ? 0 : 1;
}
