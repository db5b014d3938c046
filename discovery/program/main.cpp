// Sivolant, the stand-alone discovery tool: the discovery window as the program's main window. It
// finds the family's devices on the local networks by UDP broadcast and changes their IP settings
// and names.
#include "discovery/forms/TMainForm_Discovery.h"
#include "discovery/program/SivolantStart.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    discovery::PrepareToolApplication();
    try {
        discovery::TMainForm_Discovery window(discovery::DiscoveryBuild::Tool);
        QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        discovery::ShowStartupError(e);
        return 1;
    }
}
