// Pellucar run by a scripted user, offscreen: "SpecificHost 127.0.0.1", connect, list the modules,
// update the module in the first row from a package, and check the result.
//   pellucar-demo                       a simulated head station in this process; a package is made
//                                       for its first module and the emulated flash is compared with
//                                       the image afterwards
//   pellucar-demo --port P --package F  a head station already listening on 127.0.0.1:P
// Every message box is printed and answered with OK. The exit code is 0 when the update reported
// success (and, with the simulated station, the flash holds the image).
#include "SimModulePackage.h"
#include "moduleupdater/program/PellucarStart.h"
#include "platform/ui/Prompt.h"
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace moduleupdater;

// Size of the image made for the simulated module; the same bytes are compared with its flash at
// the end.
constexpr std::size_t kImageBytes = 20000;

// Exit code 2 marks wrong arguments, while 1 is kept for a run that failed.
int Usage()
{
    std::fprintf(stderr, "usage: pellucar-demo [--port PORT --package FILE]\n");
    return 2;
}

} // namespace

// Prepares a station and a package or takes both from the options, installs the scripted answers,
// and only then starts the windows and clicks through connect, update and disconnect. The clicks
// work synchronously: each result is read right after the click returns.
int main(int argc, char** argv)
{
    // The 0 keeps a platform the caller has already chosen. It must be set before QApplication is
    // constructed, which is when Qt reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string port;
    std::string packagePath;
    for (int i = 1; i < argc; ++i) {
        // An option as the last argument has no value and falls through to the usage text; ++i
        // skips the value just taken.
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = argv[++i];
        else if (std::strcmp(argv[i], "--package") == 0 && i + 1 < argc)
            packagePath = argv[++i];
        else
            return Usage();
    }
    // Both options or neither: "--port 5000" alone makes one side false and the other true.
    if (port.empty() != packagePath.empty())
        return Usage();
    QApplication application(argc, argv);

    // Declared out here so that station and package directory last until the end of main, beyond
    // the windows created later. A null station later means that the flash cannot be inspected.
    std::unique_ptr<headstation::ServiceServer> station;
    std::unique_ptr<testsupport::TempDir> temp;
    std::vector<std::uint8_t> image;
    if (port.empty()) {
        station = std::make_unique<headstation::ServiceServer>();
        const auto modules = headstation::ServiceServer::demoModules();
        for (const auto& [slot, module] : modules)
            station->setModule(slot, module);
        std::string error;
        if (!station->start(&error)) {
            std::fprintf(stderr, "pellucar-demo: simulated head station: %s\n", error.c_str());
            return 1;
        }
        port = std::to_string(station->port());
        temp = std::make_unique<testsupport::TempDir>();
        packagePath = (temp->path() / "ZD12340042_demo.pkg").string();
        image = testing::ImageBytes(kImageBytes);
        // Made for the first demo module, since the first row is the one updated below.
        const std::vector<std::uint8_t> package = testing::M25PPackageFor(modules.at(0).second, image);
        std::ofstream(packagePath, std::ios::binary).write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
        std::printf("simulated head station: 127.0.0.1:%s (service protocol)\npackage: %zu bytes, image %zu bytes\n",
            port.c_str(), package.size(), image.size());
    }
    // Must come before StartPellucar, which reads the variable. The 1 replaces a value inherited
    // from the caller, and both ways of running go through here.
    setenv(kServicePortVariable, port.c_str(), 1);

    bool updateOk = false;
    // Installed before the windows exist, so no dialog is left waiting for a user. It captures the
    // local variables by reference.
    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            const std::string text = box->text().toStdString();
            std::printf("message box \"%s\": %s\n", box->windowTitle().toStdString().c_str(), text.c_str());
            // Once set, the success stays set, so a later message box cannot undo it.
            updateOk = updateOk || text.rfind("Update OK in ", 0) == 0;
            return int(QMessageBox::Ok);
        }
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            std::printf("package chosen: %s\n", packagePath.c_str());
            files->selectFile(QString::fromStdString(packagePath));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });

    const auto forms = StartPellucar({QStringLiteral("SpecificHost"), QStringLiteral("127.0.0.1")});
    TfrmMain& main = forms->frmMain;
    std::printf("%s: connecting to %s\n", main.windowTitle().toStdString().c_str(), main.edZdIpAddr->text().toStdString().c_str());
    main.btnConnect->click();
    std::printf("module rows: %d\n", main.sgModInf->rowCount());
    for (int row = 0; row < main.sgModInf->rowCount(); ++row) {
        std::string line;
        for (int column = 0; column < main.sgModInf->columnCount(); ++column) {
            const QTableWidgetItem* item = main.sgModInf->item(row, column);
            // The separator goes before every column but the first; a cell without an item prints
            // as empty.
            line += (column ? " | " : "") + (item ? item->text().toStdString() : std::string());
        }
        std::printf("  %s\n", line.c_str());
    }
    // The update works on the selected row, so the first one is selected explicitly.
    main.sgModInf->setCurrentCell(0, 0);
    // click() does nothing on a disabled button, so this is checked first to give the real reason
    // for stopping.
    if (!main.btnUpdateModule->isEnabled()) {
        std::fprintf(stderr, "pellucar-demo: the first module cannot be updated\n");
        return 1;
    }
    main.btnUpdateModule->click();
    main.btnDisconnect->click();
    // Printed before the result is judged, so a failed run shows its log as well.
    std::printf("main form log:\n%s", main.reLog->toPlainText().toStdString().c_str());
    if (!updateOk) {
        std::fprintf(stderr, "pellucar-demo: the update did not report success\n");
        return 1;
    }
    if (station) {
        bool same = false;
        station->inspectModule(0, [&](const headstation::SimModule* module) {
            // A missing module counts as an empty flash, which is smaller than the image and so
            // fails the comparison.
            const std::vector<std::uint8_t> flash = module != nullptr ? module->FlashContents() : std::vector<std::uint8_t> {};
            // The size is tested first, so std::equal never reads past the end of the flash.
            same = flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin());
        });
        if (!same) {
            std::fprintf(stderr, "pellucar-demo: the module's flash does not hold the image\n");
            return 1;
        }
        std::printf("the emulated flash of the module in slot 1 holds the image (%zu bytes)\n", image.size());
    }
    ui::SetPromptFunction({});
    return 0;
}
