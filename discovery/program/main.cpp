// Sivolant, the stand-alone discovery tool: the discovery window as the program's main window. It
// finds the family's devices on the local networks by UDP broadcast and changes their IP settings
// and names.
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/TMainForm_Discovery.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString title = QString::fromLatin1(discovery::texts::kToolName);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    try {
        discovery::TMainForm_Discovery window(discovery::DiscoveryBuild::Tool);
        QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
