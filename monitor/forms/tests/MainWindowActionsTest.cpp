// The main window's actions offscreen, with the entry forms and the dialogs answered by the test:
// Edit's port and duplicate checks, Add at the device limit, Remove and Clear, Browse, the module
// updater's start, the tray start, the settings window's Restore defaults with Cancel, and the pages
// the windows hand to the desktop when the desktop cannot open them.
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TAboutForm.h"
#include "monitor/forms/TFormDetails.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/package/PackageWriter.h"
#include "platform/ui/Prompt.h"
#include "platform/vcl/IniFile.h"
#include "tools/testsupport/TempDir.h"

#include "tools/testsupport/QtApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace monitor;
using namespace monitor::forms;
using testsupport::waitUntilProcessingEvents;

class MainWindowActions : public testing::Test {
protected:
    MainWindowActions()
    {
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                boxes.push_back(box->text().toStdString());
                return int(answer);
            }
            if (dialog.objectName() == QLatin1String("SettingsForm") && settingsAction)
                return settingsAction(static_cast<TSettingsForm&>(dialog));
            if (auto* files = qobject_cast<QFileDialog*>(&dialog); files && !packageFile.empty()) {
                files->selectFile(QString::fromStdString(packageFile));
                return int(QDialog::Accepted);
            }
            dialogs.push_back(dialog.objectName().toStdString());
            return int(QDialog::Rejected);
        });
        ui::SetUrlOpener([this](const QUrl& url) {
            urls.push_back(url.toString().toStdString());
            return true;
        });
        SetProgramStarter([this](const std::string& program, const std::vector<std::string>& arguments) {
            started.push_back(program);
            for (const std::string& argument : arguments)
                started.push_back(argument);
            return true;
        });
        TFormMain::SetEntryForms(
            [this](QWidget*, std::vector<DeviceEntryInput>& devices) {
                ++multipleOpened;
                devices = toAdd;
                return true;
            },
            [this](QWidget*, DeviceEntryInput& device) {
                if (edits.empty())
                    return false;
                device.address = edits.front().address;
                device.port = edits.front().port;
                edits.erase(edits.begin());
                ++singleOpened;
                return true;
            });
        paths = {dir.path(), dir / "config.ini", dir / "config_20261217_080000.ini"};
        form = std::make_unique<TFormMain>(&paths);
    }
    ~MainWindowActions() override
    {
        form.reset();
        TFormMain::SetEntryForms({}, {});
        SetProgramStarter({});
        ui::SetUrlOpener({});
        ui::SetPromptFunction({});
    }

    // Devices at 127.0.0.1 on ports nothing listens on.
    void AddDevices(std::initializer_list<const char*> ports)
    {
        toAdd.clear();
        for (const char* port : ports)
            toAdd.push_back({"127.0.0.1", port, "admin", "", false});
        form->ButtonAddClick();
    }
    std::uint16_t PortOf(int device)
    {
        char address[64] = {};
        std::uint16_t port = 0;
        EXPECT_EQ(form->Handler()->GetAddressAndPort(device, address, sizeof address, &port), 0);
        return port;
    }

    testsupport::TempDir dir;
    SettingsPaths paths;
    std::unique_ptr<TFormMain> form;
    std::vector<std::string> boxes;
    // The windows opened other than boxes, the settings and the file dialog answered with packageFile.
    std::vector<std::string> dialogs;
    std::string packageFile;
    std::vector<std::string> urls;
    std::vector<std::string> started;
    std::vector<DeviceEntryInput> toAdd;
    std::vector<DeviceEntryInput> edits;
    std::function<int(TSettingsForm&)> settingsAction;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    int multipleOpened = 0;
    int singleOpened = 0;
};

TEST_F(MainWindowActions, EditRefusesInvalidPortsAndAnotherDevicesPortButTakesItsOwn)
{
    AddDevices({"1", "2"});
    ASSERT_EQ(form->Devices()->rowCount(), 2);
    form->ListViewDevices->selectRow(0);
    // Each invalid port shows the message and opens the form again; the last entry is valid.
    for (const char* bad : {"0", "65536", "80ab", "0x50", "", "-1", " "})
        edits.push_back({"127.0.0.1", bad, "", "", false});
    edits.push_back({"127.0.0.1", " 3 ", "", "", false});
    const std::size_t invalid = edits.size() - 1;
    form->ButtonEditClick();
    EXPECT_EQ(singleOpened, static_cast<int>(invalid + 1));
    ASSERT_EQ(boxes.size(), invalid);
    for (const std::string& box : boxes)
        EXPECT_EQ(box, InvalidPort);
    EXPECT_EQ(PortOf(form->Devices()->DeviceIndex(0)), 3);

    // Another device's address and port: refused, nothing changed, the action ends.
    boxes.clear();
    edits = {{"127.0.0.1", "2", "", "", false}, {"127.0.0.1", "4", "", "", false}};
    form->ButtonEditClick();
    EXPECT_EQ(boxes, std::vector<std::string>{OtherDeviceListed});
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_EQ(PortOf(form->Devices()->DeviceIndex(0)), 3);

    // Its own address and port: accepted.
    boxes.clear();
    edits = {{"127.0.0.1", "3", "", "", false}};
    form->ButtonEditClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(PortOf(form->Devices()->DeviceIndex(0)), 3);
}

TEST_F(MainWindowActions, AddIsRefusedAtTheDeviceLimitBeforeTheEntryFormOpens)
{
    // Devices without an address fail their first connect at once and then wait.
    ZanDrolixConfigStruct empty;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(form->Handler()->AddDevice(empty, false), i);
    AddDevices({"1"});
    EXPECT_EQ(multipleOpened, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: A maximum of 1000 ZanDrolix are allowed in this version."});
}

TEST_F(MainWindowActions, RemoveAsksFirstAndClearRemovesEveryRowWithoutAsking)
{
    AddDevices({"1", "2", "3"});
    ASSERT_EQ(form->Devices()->rowCount(), 3);
    form->ListViewDevices->selectRow(1);
    answer = QMessageBox::No;
    form->ButtonRemoveClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "127.0.0.1 (port 2)\n\nAre you sure you want to remove this ZanDrolix?");
    EXPECT_EQ(form->Devices()->rowCount(), 3);
    answer = QMessageBox::Yes;
    form->ButtonRemoveClick();
    EXPECT_EQ(form->Devices()->rowCount(), 2);
    EXPECT_EQ(form->Handler()->FindDevice("127.0.0.1", 2), -1);
    EXPECT_EQ(form->Handler()->CountFreeSlots(), 998);

    boxes.clear();
    form->Clear1Click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Devices()->rowCount(), 0);
    EXPECT_EQ(form->Handler()->CountFreeSlots(), 1000);

    // With no row left, the actions that need one say so.
    form->ButtonRemoveClick();
    EXPECT_EQ(boxes, std::vector<std::string>{SelectDevice});
}

TEST_F(MainWindowActions, BrowseAndTheModuleUpdaterGetTheSelectedStationsAddress)
{
    AddDevices({"8080"});
    form->ListViewDevices->selectRow(0);
    form->Browse1Click();
    EXPECT_EQ(urls, std::vector<std::string>{"http://127.0.0.1:8080/"});

    // The module updater is looked for beside the program.
    const std::filesystem::path updater = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                          ModuleUpdaterProgram;
    ASSERT_FALSE(std::filesystem::exists(updater));
    form->SubmoduleUpdate1Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Executable 'Pellucar' not found. Make sure it is in the same "
                                              "directory as this application."});
    EXPECT_TRUE(started.empty());
    std::ofstream(updater).put('\n');
    form->SubmoduleUpdate1Click();
    std::filesystem::remove(updater);
    EXPECT_EQ(started, (std::vector<std::string>{updater.string(), "SpecificHost", "127.0.0.1"}));
}

// Browse, the details window's Browse and the about box's links: a page the desktop cannot open is
// told in a box with the opener's message.
TEST_F(MainWindowActions, APageTheDesktopCannotOpenIsShownWithTheOpenersMessage)
{
    AddDevices({"8080"});
    form->ListViewDevices->selectRow(0);
    const QString failure = QStringLiteral("xdg-open: no method available for opening the page");
    ui::SetReportingUrlOpener([&](const QUrl& url, QString& message) {
        urls.push_back(url.toString().toStdString());
        message = failure;
        return false;
    });
    TFormDetails details(form.get(), 0, *form->Handler());
    TAboutForm about(form.get());
    const auto follow = [](QLabel* label, const char* site) {
        return [label, site] { emit label->linkActivated(QString::fromUtf8(site)); };
    };
    const struct {
        const char* caller;
        std::function<void()> open;
        std::string page;
    } cases[] = {
        {"Browse", [&] { form->Browse1Click(); }, "http://127.0.0.1:8080/"},
        {"details", [&] { details.ButtonBrowseClick(); }, "http://127.0.0.1:8080/"},
        {"about, maker", follow(about.LabelMakerSite, MakerSite), MakerSite},
        {"about, product", follow(about.LabelProductSite, ProductSite), ProductSite},
    };
    for (const auto& row : cases) {
        urls.clear();
        boxes.clear();
        row.open();
        EXPECT_EQ(urls, std::vector<std::string>{row.page}) << row.caller;
        EXPECT_EQ(boxes, std::vector<std::string>{"Error: The web page '" + row.page +
                                                  "' could not be opened: " + failure.toStdString()})
            << row.caller;
    }
}

TEST_F(MainWindowActions, TrayStartShowsTheTrayIconWithinATickAndAClickShowsTheWindow)
{
    EXPECT_FALSE(form->isVisible());
    form->StartUpdates();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form->TrayIcon->isVisible() && form->TrayIconIndex() >= 0; }, std::chrono::seconds(1)));
    EXPECT_FALSE(form->isVisible());
    form->TrayIconClick();
    EXPECT_TRUE(form->isVisible());
    form->TrayIconClick();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowActions, RestoreDefaultsStaysWhenTheSettingsWindowIsCancelled)
{
    form.reset();
    dir.write("config.ini", "[Options]\r\nEnableSound=1\r\nIgnoreSyncs=1\r\nRefreshInterval=3\r\n");
    form = std::make_unique<TFormMain>(&paths);
    ASSERT_TRUE(form->SettingsForm()->Settings().EnableSound());
    settingsAction = [](TSettingsForm& settings) {
        settings.ButtonDefaults->click();
        settings.ButtonCancel->click();
        return settings.result();
    };
    form->Settings1Click();
    form->close();
    const vcl::IniFile saved(dir / "config.ini");
    EXPECT_FALSE(saved.ReadBool("Options", "EnableSound", true));
    EXPECT_FALSE(saved.ReadBool("Options", "IgnoreSyncs", true));
    EXPECT_EQ(saved.ReadInteger("Options", "RefreshInterval", 0), 10);
    EXPECT_TRUE(boxes.empty()); // no language notice
}

TEST_F(MainWindowActions, APackageWithABadFilePackageOpensNeitherUpdateWindow)
{
    // A byte of the last file changed: the file package's data check value no longer matches.
    auto bytes = package::PackageWriter::package(package::PackageWriter::sample(0x8000 + 300, 2, 5));
    bytes[bytes.size() - 10] ^= 0x01;
    packageFile = dir.write("damaged.pkg", std::string(bytes.begin(), bytes.end())).string();
    form->UsbUpdate1Click();
    form->RemoteUpdate1Click();
    const std::string refused = "Unable to use update package: Invalid package checksum";
    EXPECT_EQ(boxes, (std::vector<std::string>{refused, refused}));
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
}

} // namespace
