// ulvaster-demo: runs the updater's windows without a user. It answers the package dialog with the
// file given on the command line, prints every message box, presses "Start update" once the
// window reports one head station, and closes the restart warning. With
// ZANDROLIX_HID_BACKEND=simulated it updates a simulated head station.
//   ulvaster-demo PACKAGE.pkg [/production]
#include "hid/ulvaster/InstructionForm.h"
#include "hid/ulvaster/MainForm.h"
#include "hid/ulvaster/RestartWarningForm.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ulvaster-demo PACKAGE.pkg [/production]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QString package = QString::fromLocal8Bit(argv[1]);
    const bool production = argc > 2 && std::strcmp(argv[2], "/production") == 0;

    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            std::printf("[dialog] %s -> %s\n", qPrintable(files->windowTitle()), qPrintable(package));
            files->selectFile(package);
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            std::printf("[message] %s\n", qPrintable(box->text()));
            return int(QMessageBox::Ok);
        }
        std::printf("[window] %s: the head station is restarting\n", qPrintable(dialog.windowTitle()));
        return int(QDialog::Accepted);
    });

    ulvaster::TMainForm mainForm;
    ulvaster::TRestartWarningForm restartWarning;
    ulvaster::TInstructionForm instruction(mainForm, restartWarning, production);
    bool pressed = false;
    int ticks = 0;
    // Watch the window the way a user would: press the button once it is enabled, and give up
    // after a few seconds without a head station.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        ++ticks;
        if (!pressed && instruction.OkButton->isEnabled()) {
            pressed = true;
            std::printf("[status] %s\n", qPrintable(instruction.StatusLabel->text()));
            // The update runs inside the click; after a successful one the window closes and so
            // ends the program, except in production mode, where it waits for the next head station.
            instruction.OkButton->click();
            if (production || !mainForm.Updater().UpdateFinished())
                app.quit();
        } else if (!pressed && ticks > 10) {
            std::printf("[status] %s\n", qPrintable(instruction.StatusLabel->text()));
            app.quit();
        }
    });
    QObject::connect(&instruction, &ulvaster::TInstructionForm::Closed, &app, &QCoreApplication::quit);
    watcher.start(500);
    std::printf("[window] %s\n", qPrintable(instruction.windowTitle()));
    instruction.show();
    app.exec();
    const bool finished = mainForm.Updater().UpdateFinished();
    std::printf("[result] update %s\n", finished ? "finished" : "not finished");
    return finished ? 0 : 1;
}
