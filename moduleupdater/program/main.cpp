// Pellucar, the module firmware updater: "Pellucar [SpecificHost <address> | TestComplete]".
#include "moduleupdater/program/PellucarStart.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv)
{
    // Constructed outside the try block, because the message box in the handler still needs it.
    QApplication application(argc, argv);
    try {
        QStringList arguments = QCoreApplication::arguments();
        // The first entry is the program name, which StartPellucar does not expect.
        arguments.removeFirst();
        // Held here so the windows live until the event loop ends.
        const auto forms = moduleupdater::StartPellucar(arguments);
        return QApplication::exec();
    } catch (const std::exception& error) {
        ui::ShowMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Pellucar"), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
