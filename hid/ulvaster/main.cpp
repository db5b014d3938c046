// Ulvaster: downloads a head-station package to one head station attached by USB in update mode.
// "/production" keeps the window open for the next head station after each update.
#include "hid/ulvaster/InstructionForm.h"
#include "hid/ulvaster/MainForm.h"
#include "hid/ulvaster/RestartWarningForm.h"
#include "hid/ulvaster/UlvasterTexts.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ulvaster::kApplicationTitle);
    bool production = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], ulvaster::kProductionArgument) == 0)
            production = true;
    try {
        ulvaster::TMainForm mainForm;
        ulvaster::TRestartWarningForm restartWarning;
        ulvaster::TInstructionForm instruction(mainForm, restartWarning, production);
        QObject::connect(&instruction, &ulvaster::TInstructionForm::Closed, &app, &QCoreApplication::quit);
        instruction.show();
        return app.exec();
    } catch (const std::exception& e) {
        ui::ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromUtf8(ulvaster::kApplicationTitle),
                           QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
