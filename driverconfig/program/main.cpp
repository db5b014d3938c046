// Rostavel, the driver configuration tool: Rostavel -qvmcfgfile_"<path of the driver's configuration file>"
#include "driverconfig/core/RostavelTexts.h"
#include "driverconfig/forms/RostavelForms.h"
#include "driverconfig/forms/TZD_IntfForm.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        QStringList arguments = QCoreApplication::arguments();
        // CreateRostavelForms expects the arguments without the program name.
        arguments.removeFirst();
        // Owns both windows until the event loop ends, and is destroyed before the application
        // object.
        const rostavel::RostavelForms forms = rostavel::CreateRostavelForms(arguments);
        forms.form->show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // The application is created outside the try block, so it still exists to show this box.
        QMessageBox::critical(nullptr, QString::fromUtf8(rostavel::texts::Title.data(), rostavel::texts::Title.size()),
                              QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
