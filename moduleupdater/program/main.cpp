// Pellucar, the module firmware updater: "Pellucar [SpecificHost <address> | TestComplete]".
#include "moduleupdater/program/PellucarStart.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeFirst();
        const auto forms = moduleupdater::StartPellucar(arguments);
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Pellucar"), QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
