// The monitor's windows on the offscreen platform against simulated head stations: the main window's
// rows and light, its settings file, the maintenance dialog with its results, the details, debug,
// minimized and action result windows.
//
// The simulator's device state has a member named "slots", which Qt's keyword macro (already defined
// by the precompiled header) would replace: the macro is lifted around its header.
#undef slots
#include "tools/headstation-sim/HttpDataServer.h"
#define slots Q_SLOTS

#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/AlertSound.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/TDebugForm.h"
#include "monitor/forms/TFormActionResult.h"
#include "monitor/forms/TFormDetails.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TFormMaintenance.h"
#include "monitor/forms/TFormMinimized.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/forms/TrafficLightPictures.h"
#include "platform/ui/Prompt.h"
#include "platform/vcl/IniFile.h"
#include "tools/testsupport/ColumnCheck.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include "tools/testsupport/QtApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

using namespace monitor;
using namespace monitor::forms;
using testsupport::waitUntilProcessingEvents;
using headstation::HttpDataServer;
using headstation::SimDeviceState;

// The alerts the event-sound stand-in was asked to play, each for the warning event.
int SoundRequests(const std::filesystem::path& log)
{
    std::ifstream in(log);
    int plays = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("play ", 0) == 0) {
            EXPECT_NE(line.find("event.id=dialog-warning"), std::string::npos) << line;
            ++plays;
        }
    return plays;
}

QString Cell(TFormMain& form, int row, int column)
{
    DeviceListModel* model = form.Devices();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// The texts of every dialog the windows run, in order; a handler per dialog class answers it.
class Dialogs {
public:
    using Handler = std::function<int(QDialog&)>;
    Dialogs()
    {
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* result = qobject_cast<TFormActionResult*>(&dialog))
                results.push_back(result->LabelMessage->text().toStdString());
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                boxes.push_back(box->text().toStdString());
            for (auto& [name, handler] : handlers)
                if (dialog.objectName() == name)
                    return handler(dialog);
            return static_cast<int>(QDialog::Rejected);
        });
        ui::SetUrlOpener([this](const QUrl& url) {
            urls.push_back(url.toString().toStdString());
            return true;
        });
    }
    ~Dialogs()
    {
        ui::SetPromptFunction({});
        ui::SetUrlOpener({});
    }
    void On(const char* objectName, Handler handler) { handlers.emplace_back(QString::fromUtf8(objectName), handler); }

    std::vector<std::pair<QString, Handler>> handlers;
    std::vector<std::string> results;
    std::vector<std::string> boxes;
    std::vector<std::string> urls;
};

class MonitorWindows : public testing::Test {
protected:
    HttpDataServer& Station(const std::string& name)
    {
        stations.push_back(std::make_unique<HttpDataServer>());
        EXPECT_TRUE(stations.back()->Start());
        stations.back()->UpdateState([&](SimDeviceState& s) { s.deviceName = name; });
        return *stations.back();
    }

    // config.ini with one entry per station; the password "secret" stored unless another is given.
    void WriteConfig(const std::vector<std::string>& passwords = {}, const std::string& extra = "")
    {
        std::string text = "[RemoteHosts]\r\n";
        for (std::size_t n = 0; n < stations.size(); ++n) {
            const std::string password = n < passwords.size() ? passwords[n] : "secret";
            text += "Host" + std::to_string(n) + "=127.0.0.1\r\nPort" + std::to_string(n) + "=" +
                    std::to_string(stations[n]->Port()) + "\r\nUser" + std::to_string(n) + "=admin\r\n";
            if (!password.empty())
                text += "Pass" + std::to_string(n) + "=" + EncodeStoredPassword(password.c_str(), true).value() + "\r\n";
        }
        dir.write("config.ini", text + extra);
    }

    std::unique_ptr<TFormMain> Open()
    {
        paths.folder = dir.path();
        paths.file = dir / "config.ini";
        paths.alternative = dir / "config_20261217_080000.ini";
        return std::make_unique<TFormMain>(&paths);
    }

    bool NamesShown(TFormMain& form)
    {
        return waitUntilProcessingEvents([&] {
            for (std::size_t n = 0; n < stations.size(); ++n)
                if (Cell(form, static_cast<int>(n), 0).toStdString() != stations[n]->State().deviceName)
                    return false;
            return true;
        });
    }

    testsupport::TempDir dir;
    SettingsPaths paths;
    std::vector<std::unique_ptr<HttpDataServer>> stations;
};

TEST_F(MonitorWindows, RowsShowTheStationsTheLightFollowsThemAndClosingRewritesTheSettings)
{
    Station("Station A");
    Station("Station B");
    WriteConfig({"p=ss wörd", ""});
    const std::string storedBefore = vcl::IniFile(dir / "config.ini").ReadString("RemoteHosts", "Pass0", "");
    // The alert goes to the event-sound service's stand-in, which records each request.
    testsupport::ScopedEnv soundLog("CANBERRA_STUB_LOG", (dir / "sound.log").string());
    SetSoundServiceLibrary(CANBERRA_STUB);
    const auto sounds = [&] { return SoundRequests(dir / "sound.log"); };
    auto form = Open();
    ASSERT_EQ(form->Devices()->rowCount(), 2);
    ASSERT_TRUE(NamesShown(*form));
    EXPECT_EQ(Cell(*form, 0, 4).toStdString(), "127.0.0.1 (port " + std::to_string(stations[0]->Port()) + ")");
    EXPECT_EQ(Cell(*form, 1, 2).toStdString(), stations[1]->State().softwareVersion);

    SettingsRecord record = form->SettingsForm()->Settings().Record();
    record.enableSound = true;
    form->SettingsForm()->Settings().SetRecord(record);
    form->StartUpdates();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form->ShownImageIndex() == LightGreen; }));
    EXPECT_EQ(form->TrayIconIndex(), LightGreen);
    EXPECT_EQ(sounds(), 0);
    stations[1]->UpdateState([](SimDeviceState& s) { s.statistics[0][0][3] = 1; }); // slaves lost: red
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form->ShownImageIndex() == LightRed; }));
    // Staying red plays nothing further.
    waitUntilProcessingEvents([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(sounds(), 1);
    SetSoundServiceLibrary(SoundServiceLibrary);

    form->close();
    const vcl::IniFile saved(dir / "config.ini");
    EXPECT_EQ(saved.ReadString("RemoteHosts", "Pass0", ""), storedBefore);
    EXPECT_FALSE(saved.ValueExists("RemoteHosts", "Pass1")); // an empty password is not written
    EXPECT_EQ(saved.ReadInteger("RemoteHosts", "Port1", 0), stations[1]->Port());
    EXPECT_TRUE(saved.ReadBool("Options", "EnableSound", false));
    EXPECT_EQ(MonitorSettings::ReadDevices(saved)[0].password, "p=ss wörd");
}

// A config.ini that cannot be written sends the settings to the alternative file with the box that says
// so; when the alternative file cannot be written either, a second box names it and what went wrong.
TEST_F(MonitorWindows, ASaveThatFailsIsToldAndTheAlternativeFileHoldsTheSettingsOrIsNamed)
{
    struct Case {
        const char* what;
        bool configIsFolder;
        bool alternativeIsFolder;
        std::uint64_t diskRoom; // 0: no limit
        const char* reason;     // of the second box; none: the alternative file is written
    };
    const Case cases[] = {
        {"config.ini a folder", true, false, 0, nullptr},
        {"both folders", true, true, 0, "Is a directory"},
        {"the disk full", false, false, 64, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        paths.folder = folder.path();
        paths.file = folder / "config.ini";
        paths.alternative = folder / "config_20261217_080000.ini";
        if (c.configIsFolder)
            std::filesystem::create_directory(paths.file);
        else
            folder.write("config.ini", "[Options]\r\nEnableSound=0\r\n");
        if (c.alternativeIsFolder)
            std::filesystem::create_directory(paths.alternative);
        Dialogs dialogs;
        {
            auto form = std::make_unique<TFormMain>(&paths);
            SettingsRecord record = form->SettingsForm()->Settings().Record();
            record.enableSound = true;
            form->SettingsForm()->Settings().SetRecord(record);
            std::optional<testsupport::FileSizeLimit> disk;
            if (c.diskRoom != 0)
                disk.emplace(c.diskRoom);
            form->close();
        }
        ASSERT_GE(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0], SaveFailed);
        if (!c.reason) {
            EXPECT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_TRUE(vcl::IniFile(paths.alternative).ReadBool("Options", "EnableSound", false));
            continue;
        }
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_NE(dialogs.boxes[1].find("'" + paths.alternative.string() + "'"), std::string::npos) << dialogs.boxes[1];
        EXPECT_NE(dialogs.boxes[1].find(c.reason), std::string::npos) << dialogs.boxes[1];
        if (!c.configIsFolder) {
            EXPECT_EQ(testsupport::readFile(paths.file), "[Options]\r\nEnableSound=0\r\n");
        }
        EXPECT_FALSE(std::filesystem::is_regular_file(paths.alternative));
    }
}

TEST_F(MonitorWindows, ListShowsItsHeadingsAndRowsWholeWhenTheWindowOpens)
{
    Station("Hall 7 press line");
    Station("B");
    WriteConfig();
    auto form = Open();
    ASSERT_TRUE(NamesShown(*form));
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return Cell(*form, 1, 1) == "HS-0001234"; }));
    form->show();
    QCoreApplication::processEvents();
    const QRect screen = form->screen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1280, 1024)) << "the test program runs on a 1280x1024 screen";
    QTableView* list = form->ListViewDevices;
    EXPECT_EQ(testsupport::ClippedColumnTexts(*list, *list->horizontalHeader()).join('\n').toStdString(), "");
    EXPECT_TRUE(screen.contains(form->frameGeometry()));
}

// Only the first show widens the window for its columns: a window the user has made narrower keeps
// its width when it is hidden and shown again (the tray icon, the minimized view).
TEST_F(MonitorWindows, ANarrowedWindowKeepsItsWidthAcrossHideAndShow)
{
    WriteConfig();
    auto form = Open();
    form->ListViewDevices->horizontalHeader()->resizeSection(0, 700); // a column made wide
    form->show();
    QCoreApplication::processEvents();
    ASSERT_GT(form->width(), 1100) << "the first show widens the window for its columns";
    const int narrowed = MainMinimumWidth + 40;
    form->resize(narrowed, form->height());
    QCoreApplication::processEvents();
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), narrowed);
    form->TrayIconClick();
    EXPECT_FALSE(form->isVisible());
    form->TrayIconClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->width(), narrowed);
}

TEST_F(MonitorWindows, MaintenanceForAllSelectedDevicesSucceeds)
{
    HttpDataServer& a = Station("Station A");
    HttpDataServer& b = Station("Station B");
    b.UpdateState([](SimDeviceState& s) { s.reportMaintenance = false; }); // "Not supported": listed unchecked
    WriteConfig();
    auto form = Open();
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return form->Handler()->GetCompletedCycles(0) >= 1 && form->Handler()->GetCompletedCycles(1) >= 1;
    }));
    Dialogs dialogs;
    bool uncheckedBefore = false;
    dialogs.On("FormMaintenance", [&](QDialog& dialog) {
        auto& maintenance = static_cast<TFormMaintenance&>(dialog);
        uncheckedBefore = maintenance.ListViewDevices->topLevelItem(1)->checkState(0) == Qt::Unchecked;
        EXPECT_EQ(maintenance.ListViewDevices->topLevelItem(1)->text(3).toStdString(), "Not supported");
        maintenance.findChild<QAction*>(QStringLiteral("SelectAll1"))->trigger();
        maintenance.ButtonEnableMaintenanceMode->click();
        return maintenance.result();
    });
    form->Maintenancemode1Click();
    EXPECT_TRUE(uncheckedBefore);
    ASSERT_EQ(dialogs.results.size(), 1u);
    EXPECT_EQ(dialogs.results[0], "Successfully executed: Enable maintenance mode.");
    EXPECT_EQ(a.State().maintenanceMask, 15);
    EXPECT_EQ(b.State().maintenanceMask, 15);
}

TEST_F(MonitorWindows, AWrongPasswordGivesTheFailureSentence)
{
    HttpDataServer& station = Station("Station A");
    WriteConfig({"not the password"});
    auto form = Open();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form->Handler()->GetCompletedCycles(0) >= 1; }));
    Dialogs dialogs;
    dialogs.On("FormMaintenance", [](QDialog& dialog) {
        static_cast<TFormMaintenance&>(dialog).ButtonEnableMaintenanceMode->click();
        return dialog.result();
    });
    form->Maintenancemode1Click();
    ASSERT_EQ(dialogs.results.size(), 1u);
    EXPECT_EQ(dialogs.results[0],
              "Failure while executing: Enable maintenance mode.\n\nReason: Configured password is incorrect.");
    EXPECT_EQ(station.State().maintenanceMask, 0);

    // Closing the dialog by its window button is Cancel: nothing sent, no result shown.
    dialogs.handlers.clear();
    form->Maintenancemode1Click();
    EXPECT_EQ(dialogs.results.size(), 1u);
}

TEST_F(MonitorWindows, DetailsListTheWarningsAndFollowMaintenance)
{
    HttpDataServer& station = Station("Station A");
    station.UpdateState([](SimDeviceState& s) { s.statistics[0][0][3] = 1; });
    WriteConfig();
    auto form = Open();
    auto* details = new TFormDetails(form.get(), 0, *form->Handler());
    QPointer<TFormDetails> guard(details);
    details->show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return details->ListViewProfibus->topLevelItemCount() >= 1; }));
    EXPECT_EQ(details->LabelDeviceNameValue->text().toStdString(), "Station A");
    EXPECT_EQ(details->LabelMacAddressValue->text().toStdString(), station.State().macAddress);
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return details->ShownImageIndex() == LightRed; }));
    EXPECT_FALSE(details->ButtonMaintenanceDisable->isVisible());

    station.UpdateState([](SimDeviceState& s) { s.maintenanceMask = 15; });
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return details->ButtonMaintenanceDisable->isVisible(); }));
    // In maintenance the list holds only the maintenance warning.
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return details->ListViewProfibus->topLevelItemCount() == 1; }));

    Dialogs dialogs;
    details->ButtonMaintenanceDisableClick(); // succeeds: no result dialog
    EXPECT_TRUE(dialogs.results.empty());
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return !details->ButtonMaintenanceDisable->isVisible(); }));
    details->ButtonBrowseClick();
    ASSERT_EQ(dialogs.urls.size(), 1u);
    EXPECT_EQ(dialogs.urls[0], "http://127.0.0.1:" + std::to_string(station.Port()) + "/");

    details->close();
    waitUntilProcessingEvents([&]() -> bool { return guard.isNull(); }, std::chrono::seconds(2));
    EXPECT_TRUE(guard.isNull()); // the window frees itself
}

TEST_F(MonitorWindows, DebugWindowTweaksReachTheEngineAndTheSummary)
{
    Station("Station A");
    WriteConfig();
    auto form = Open();
    TDebugForm* debug = form->DebugForm();
    EXPECT_EQ(debug->UpDownTransactionTimeout->value(), 5);
    debug->UpDownTransactionTimeout->setValue(7);
    EXPECT_EQ(form->Handler()->GetResponseTimeout(), 7000);
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return !debug->ListBoxSettings->findItems(QStringLiteral("ResponseTimeout: 7000 millisecond(s)"),
                                                  Qt::MatchExactly)
                    .isEmpty();
    }));
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return debug->ListView1->topLevelItemCount() == 1; }));
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return debug->ListView1->topLevelItem(0)->text(8) == QStringLiteral("Green/No warnings/Active/Maintenance off");
    }));
    EXPECT_EQ(debug->ListView1->topLevelItem(0)->text(7), QStringLiteral("Yes"));
    form->close();
    EXPECT_EQ(vcl::IniFile(dir / "config.ini").ReadInteger("Options", "ResponseTimeout", 0), 7000);
}

// The fields the debug window's timers fill show their whole texts at the window's own size: the
// light of a connected station, the counted times and the translator's counts.
TEST_F(MonitorWindows, DebugWindowShowsItsFieldsWhole)
{
    Station("Station A");
    WriteConfig();
    auto form = Open();
    TDebugForm* debug = form->DebugForm();
    debug->show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return debug->EditGlobalTrafficIndex->text() == QStringLiteral("Green/No warnings/Active/Maintenance off") &&
               !debug->EditGreen->text().isEmpty() && !debug->EditTotalTranslations->text().isEmpty();
    }));
    EXPECT_EQ(testsupport::CutEditTexts(*debug).join('\n').toStdString(), "");
    form->close();
}

TEST_F(MonitorWindows, MinimizedViewKeepsStayOnTopAndResetsWithTheMainWindowHidden)
{
    WriteConfig();
    auto form = Open();
    form->show();
    Dialogs dialogs;
    bool mainHidden = false;
    dialogs.On("FormMinimized", [&](QDialog& dialog) {
        auto& minimized = static_cast<TFormMinimized&>(dialog);
        EXPECT_FALSE(minimized.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        minimized.Stayontop1->trigger();
        minimized.ResetAll1Click();
        mainHidden = !form->isVisible() && form->MinimizedViewActive();
        minimized.Normalview1Click();
        return 0;
    });
    form->Minimizedview1Click();
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs.results.size(), 1u); // the reset's result, with no devices: handle invalid
    EXPECT_EQ(dialogs.results[0],
              "Failure while executing: Resetting the measurements.\n\nReason: Invalid ZanDrolix handle.");
    EXPECT_TRUE(form->SettingsForm()->Settings().MinimizedStayOnTop());

    bool onTop = false;
    dialogs.handlers.clear();
    dialogs.On("FormMinimized", [&](QDialog& dialog) {
        onTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        return 0;
    });
    form->Minimizedview1Click();
    EXPECT_TRUE(onTop);
    form->close();
    EXPECT_TRUE(vcl::IniFile(dir / "config.ini").ReadBool("Options", "MinimizedStayOnTop", false));
}

// Every state's picture is drawn once: each call hands out the same picture, the states each their own.
TEST(LightPictures, EachStateHasOnePictureHandedOutAtEveryCall)
{
    std::set<qint64> icons;
    for (int index = 0; index < TrafficIconCount; ++index) {
        EXPECT_EQ(TrafficIcon(index).cacheKey(), TrafficIcon(index).cacheKey()) << "icon " << index;
        icons.insert(TrafficIcon(index).cacheKey());
    }
    EXPECT_EQ(icons.size(), static_cast<std::size_t>(TrafficIconCount));
    std::set<qint64> lights;
    for (int index = 0; index < TrafficLightImageCount; ++index) {
        EXPECT_EQ(TrafficLightPicture(index).cacheKey(), TrafficLightPicture(index).cacheKey()) << "light " << index;
        lights.insert(TrafficLightPicture(index).cacheKey());
    }
    EXPECT_EQ(lights.size(), static_cast<std::size_t>(TrafficLightImageCount));
    // An index out of range is picture 0.
    EXPECT_EQ(TrafficIcon(TrafficIconCount).cacheKey(), TrafficIcon(0).cacheKey());
    EXPECT_EQ(TrafficLightPicture(-1).cacheKey(), TrafficLightPicture(0).cacheKey());
}

// Three stations in three states: green, red (slaves lost), in maintenance.
class StatePictures : public MonitorWindows {
protected:
    std::unique_ptr<TFormMain> OpenThreeStates()
    {
        Station("Green");
        Station("Red").UpdateState([](SimDeviceState& s) { s.statistics[0][0][3] = 1; });
        Station("Maintenance").UpdateState([](SimDeviceState& s) { s.maintenanceMask = 15; });
        WriteConfig();
        auto form = Open();
        form->show();
        // Every station connected (no grey icon) and the light red.
        EXPECT_TRUE(waitUntilProcessingEvents([&] {
            return RowIconIndex(*form, 0) != 0 && RowIconIndex(*form, 1) != 0 && RowIconIndex(*form, 2) == 8 &&
                   form->ShownImageIndex() == LightRed;
        }));
        return form;
    }

    static int RowIconIndex(TFormMain& form, int row)
    {
        return TrafficIconIndex(form.Handler()->GetDeviceSnapshot(form.Devices()->DeviceIndex(row), nullptr));
    }

    static qint64 RowIcon(TFormMain& form, int row)
    {
        DeviceListModel* model = form.Devices();
        return model->data(model->index(row, DeviceListModel::ColumnName), Qt::DecorationRole).value<QIcon>().cacheKey();
    }
};

// The rows, the tray, the traffic lights and the warning lists show the one picture of their state,
// the same one from tick to tick.
TEST_F(StatePictures, TheWindowsShowTheOnePictureOfEachState)
{
    auto form = OpenThreeStates();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(RowIcon(*form, row), TrafficIcon(RowIconIndex(*form, row)).cacheKey()) << "row " << row;
    EXPECT_EQ(form->TrayIcon->icon().cacheKey(), TrafficIcon(form->TrayIconIndex()).cacheKey());
    EXPECT_EQ(form->ImageTrafficLight->pixmap().cacheKey(), TrafficLightPicture(LightRed).cacheKey());

    auto* details = new TFormDetails(form.get(), 1, *form->Handler());
    QPointer<TFormDetails> guard(details);
    details->show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return details->ListViewProfibus->topLevelItemCount() >= 1 && details->ShownImageIndex() == LightRed;
    }));
    EXPECT_EQ(details->ImageTrafficLight->pixmap().cacheKey(), TrafficLightPicture(LightRed).cacheKey());
    const auto warningIcons = [&] {
        std::vector<qint64> keys;
        for (int row = 0; row < details->ListViewProfibus->topLevelItemCount(); ++row)
            keys.push_back(details->ListViewProfibus->topLevelItem(row)->icon(0).cacheKey());
        return keys;
    };
    std::set<qint64> table;
    for (int index = 0; index < TrafficIconCount; ++index)
        table.insert(TrafficIcon(index).cacheKey());
    const std::vector<qint64> before = warningIcons();
    for (qint64 key : before)
        EXPECT_TRUE(table.count(key)) << "a warning's icon is one of the state icons";
    const qint64 redRow = RowIcon(*form, 1);
    // A few of the windows' ticks later every row and warning still shows the same icon.
    waitUntilProcessingEvents([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_EQ(warningIcons(), before);
    EXPECT_EQ(RowIcon(*form, 1), redRow);
    details->close();

    Dialogs dialogs;
    qint64 minimized = 0;
    dialogs.On("FormMinimized", [&](QDialog& dialog) {
        minimized = static_cast<TFormMinimized&>(dialog).ImageTrafficLight->pixmap().cacheKey();
        return 0;
    });
    form->Minimizedview1Click();
    EXPECT_EQ(minimized, TrafficLightPicture(LightRed).cacheKey());
    form->close();
}

// Painting the rows adds nothing to Qt's pixmap cache once each state's icon is in it: a picture put
// into the cache before stays there however often the rows are painted again, where a new icon per
// paint would push it out (the cache drops its least recently used entries first).
TEST_F(StatePictures, PaintingTheRowsOverAndOverAddsNothingToThePixmapCache)
{
    auto form = OpenThreeStates();
    QWidget* rows = form->ListViewDevices->viewport();
    rows->repaint();
    const int limit = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(256); // KiB: room for the probe and a few hundred 16 x 16 icons
    QPixmap probe(64, 64);
    probe.fill(Qt::red);
    const QPixmapCache::Key key = QPixmapCache::insert(probe);
    for (int paint = 0; paint < 400; ++paint)
        rows->repaint();
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(key, &found));
    QPixmapCache::remove(key);
    QPixmapCache::setCacheLimit(limit);
    form->close();
}

// The event-sound service plays the alert when it can; a refusing service or a missing library is
// reported, so the caller sounds the bell instead.
TEST(AlertSound, AsksTheEventSoundServiceForTheWarningEvent)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv soundLog("CANBERRA_STUB_LOG", (dir / "sound.log").string());
    {
        AlertSound sound(CANBERRA_STUB);
        EXPECT_TRUE(sound.Play());
        EXPECT_TRUE(sound.Play());
    }
    EXPECT_EQ(testsupport::readFile(dir / "sound.log"),
              "create\nplay event.id=dialog-warning event.description=" + std::string(AlertEventDescription) +
                  "\nplay event.id=dialog-warning event.description=" + AlertEventDescription + "\ndestroy\n");
    {
        testsupport::ScopedEnv refuse("CANBERRA_STUB_REFUSE", "1");
        AlertSound sound(CANBERRA_STUB);
        EXPECT_FALSE(sound.Play());
    }
    AlertSound missing((dir / "libnothing.so").string());
    EXPECT_FALSE(missing.Play());
}

TEST(ActionResultDialog, ShownOnlyWhenNeededAndFoldsItsDetails)
{
    Dialogs dialogs;
    EXPECT_EQ(ShowActionResults(nullptr, {}, true), -1);
    EXPECT_EQ(ShowActionResults("Reset", {{0, "a", "1", "u", ResultOk}}, false), 0);
    EXPECT_TRUE(dialogs.results.empty());
    EXPECT_EQ(ShowActionResults("Reset", {{0, "a", "1", "u", ResultForbidden}}, false), 1);
    ASSERT_EQ(dialogs.results.size(), 1u);

    const ActionResponseList three = {{0, "a", "1", "u", ResultOk}, {1, "b", "2", "v", 1010}, {2, "c", "3", "w", ResultOk}};
    TFormActionResult dialog(nullptr, three, QStringLiteral("Clear all data"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Clear all data"));
    EXPECT_FALSE(dialog.ButtonDetails->isHidden());
    EXPECT_EQ(dialog.ListViewResponses->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.ListViewResponses->topLevelItem(1)->text(3).toStdString(), "Received data is inconsistent");
    EXPECT_FALSE(dialog.Expanded());
    EXPECT_EQ(dialog.ButtonDetails->text(), QStringLiteral("Details >>"));
    const int folded = dialog.height();
    dialog.ButtonDetailsClick();
    EXPECT_TRUE(dialog.Expanded());
    EXPECT_EQ(dialog.ButtonDetails->text(), QStringLiteral("Details <<"));
    EXPECT_GT(dialog.height(), folded);
    dialog.ButtonDetailsClick();
    EXPECT_EQ(dialog.height(), folded);

    TFormActionResult single(nullptr, {{0, "a", "1", "u", 1005}}, QStringLiteral("Reset"));
    EXPECT_TRUE(single.ButtonDetails->isHidden());
}

TEST(MaintenanceDialog, WithoutDevicesBothActionsAreDisabled)
{
    HandlerSettings settings;
    ZDHandler handler(&settings, "test");
    TFormMaintenance dialog(nullptr, handler);
    EXPECT_EQ(dialog.ListViewDevices->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.ButtonEnableMaintenanceMode->isEnabled());
    EXPECT_FALSE(dialog.ButtonDisableMaintenanceMode->isEnabled());
    Dialogs dialogs; // answers Cancel
    ActionResponseList list{{}};
    const auto [command, title] = dialog.Run(list);
    EXPECT_EQ(command, MaintenanceCancelled);
    EXPECT_EQ(title, "Cancelled");
    EXPECT_TRUE(list.empty());
}

} // namespace
