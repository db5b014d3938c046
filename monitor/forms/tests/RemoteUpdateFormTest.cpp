// The remote update window offscreen against simulated head stations (data server and XWKIP update
// side each): rows checked and waiting, one apply starting all of them after the confirmation, the
// close question while busy, the package warning, unchecking, and offline head stations.
#undef slots
#include "platform/ui/Prompt.h"
#include "tools/headstation-sim/FirmwareUpdateSide.h"
#include "tools/headstation-sim/HttpDataServer.h"
#include "tools/headstation-sim/XwkipServer.h"
// Qt's slots macro would rewrite that word wherever the simulator headers above use it as a name,
// so it is undefined before them and set again here for the headers that follow.
#define slots Q_SLOTS

#include "monitor/core/ZDHandler.h"
#include "monitor/core/tests/StatusTestSupport.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/TFormRemoteUpdate.h"
#include "monitor/forms/UpdateTexts.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"

#include "tools/testsupport/QtApplication.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using namespace monitor;
using namespace monitor::forms;
using testsupport::waitUntilProcessingEvents;

// One head station: its data server, which the monitor polls, and its XWKIP update side. Applying
// an update takes the data server down; Restart brings it back with the new version.
struct Station {
    // Starts both servers in the order their ports are needed: the XWKIP port has to be known
    // before it is put into the device state, and the data server's port only exists after its
    // start. The apply handler captures this, so a Station must stay at its address; the tests
    // hold it in a unique_ptr or as a local.
    explicit Station(std::uint32_t serial, const char* version)
        : xwkip(XwkipOptions()), update(xwkip, {serial, true})
    {
        EXPECT_TRUE(xwkip.start());
        http.UpdateState([&](headstation::SimDeviceState& state) {
            state.updatePort = xwkip.port();
            state.serialNumber = serial;
            state.softwareVersion = version;
            state.deviceName = "Station " + std::to_string(serial);
        });
        EXPECT_TRUE(http.Start());
        // Kept because Restart has to come back on the same port, the one the monitor was given
        // for this device.
        port = http.Port();
        // The flag is set after the stop, so whoever sees applied as true can start the data
        // server again without meeting a stop still in progress.
        update.setApplyHandler([this](const headstation::AppliedUpdate&) {
            http.Stop();
            applied = true;
        });
    }
    // Static, as it is called in the initialiser list before any member exists. The password has
    // to match the one AddStation gives the monitor.
    static headstation::XwkipServer::Options XwkipOptions()
    {
        headstation::XwkipServer::Options options;
        options.password = "secret";
        return options;
    }
    void Restart(const char* version)
    {
        // The version changes before the server starts, so the first status answer after the
        // restart already carries the new one.
        http.UpdateState([&](headstation::SimDeviceState& state) { state.softwareVersion = version; });
        EXPECT_TRUE(http.Start("127.0.0.1", port));
        restarted = true;
    }

    // Must stay ahead of update, which is constructed from it: members are initialised in the
    // order of their declaration.
    headstation::XwkipServer xwkip;
    headstation::FirmwareUpdateSide update;
    headstation::HttpDataServer http;
    std::uint16_t port = 0;
    // Atomic so that the apply handler may set it from another thread while the test polls it;
    // restarted is written only by Restart, which the test calls itself.
    std::atomic<bool> applied{false};
    bool restarted = false;
};

// Builds the package bytes in memory and reads them back through the package class, so the form
// gets an object made the same way as from a file. The version overwrites the one in the sample
// content.
std::unique_ptr<package::ZanDrolixPackage> MakePackage(std::uint16_t version)
{
    package::PackageContent content = package::PackageWriter::sample(0x8000 + 3000, 2, 7);
    content.version = version;
    const std::vector<std::uint8_t> bytes = package::PackageWriter::package(content);
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    // Starts at -1 so that the check for 0 passes only if the constructor has set it. The check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    int code = -1;
    auto pkg = std::make_unique<package::ZanDrolixPackage>(file, "/tmp/firmware/update.pkg", &code, nullptr);
    EXPECT_EQ(code, 0);
    return pkg;
}

// Packs a version into 16 bits: major in the upper 4, minor in the lower 12. V(1, 310) is 4096 +
// 310 = 4406, shown as V1.310. A minor of 4096 or more would run into the major.
constexpr std::uint16_t V(unsigned major, unsigned minor) { return static_cast<std::uint16_t>(major << 12 | minor); }

// Replaces the modal dialogs with a function that records what they show and answers from the
// fields below, so a test sets confirmAnswer or questionAnswer first and then triggers the button.
class RemoteUpdateForm : public testing::Test {
protected:
    RemoteUpdateForm()
    {
        // The function captures this fixture and is installed globally, so the destructor has to
        // take it out again before the next test.
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* confirm = qobject_cast<TFormFirmwareUpdateConfirm*>(&dialog)) {
                confirmations.push_back(confirm->LabelMessage->text());
                confirmRows = confirm->WarningTexts();
                // Read before the click on the check box, since that click is what enables the
                // button.
                confirmOkAtFirst = confirm->ButtonOk->isEnabled();
                confirm->CheckBoxConfirm->click();
                // Accepts only if the button is really enabled after the click; otherwise the
                // update does not start and the test fails at its later checks.
                return confirmAnswer && confirm->ButtonOk->isEnabled() ? int(QDialog::Accepted)
                                                                       : int(QDialog::Rejected);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                questions.push_back(box->text());
                return int(questionAnswer);
            }
            // A dialog that no test expects is refused at once instead of waiting for a user.
            return int(QDialog::Rejected);
        });
    }
    ~RemoteUpdateForm() override { ui::SetPromptFunction({}); }

    // The station must have been constructed first, as its port is taken here. Returns the index
    // under which the handler knows the device, negative on failure.
    int AddStation(const Station& station)
    {
        ZanDrolixConfigStruct config;
        config.address = "127.0.0.1";
        config.port = station.port;
        config.userName = "admin";
        config.password = "secret";
        return handler.AddDevice(config, false);
    }
    // Column 4 of a row holds the text of the update state; column 0 has the name and the check
    // box.
    static QString StateOf(TFormRemoteUpdate& form, int row)
    {
        return form.ListViewDevices->topLevelItem(row)->text(4);
    }

    // Passed to the handler's constructor, so it has to be declared before it.
    statustest::QuickClock clock;
    ZDHandler handler{nullptr, "Ferrovane/1.0", clock};
    std::vector<QString> confirmations;
    QStringList confirmRows;
    // Starts as true, so a test expecting false also proves that the confirmation was shown.
    bool confirmOkAtFirst = true;
    bool confirmAnswer = true;
    std::vector<QString> questions;
    // No to the close question keeps the window open and the updates running.
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;
};

TEST_F(RemoteUpdateForm, ThreeSupportedStationsBelowThePackageAreUpdatedWithOneApply)
{
    std::vector<std::unique_ptr<Station>> stations;
    std::vector<int> indexes;
    for (std::uint32_t serial : {5001u, 5002u, 5003u}) {
        stations.push_back(std::make_unique<Station>(serial, "V1.300"));
        indexes.push_back(AddStation(*stations.back()));
        ASSERT_GE(indexes.back(), 0);
    }
    const auto pkg = MakePackage(V(1, 310));
    // The form decides on its check marks while it is being constructed, so the handler has to
    // know the update port and version of each station before that.
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        for (int index : indexes)
            if (!handler.HasUpdatePort(index) || handler.GetSoftwareVersion(index) != V(1, 300))
                return false;
        return true;
    }));

    {
        // The inner block destroys the form before the last check of the test, which looks at what
        // is left in the handler.
        TFormRemoteUpdate form(nullptr, false, ShowFilterAll, pkg.get(), handler);
        EXPECT_EQ(form.LabelFileVersionValue->text(), "V1.310");
        EXPECT_TRUE(form.PanelPackageWarning->isHidden());
        ASSERT_EQ(form.ListViewDevices->topLevelItemCount(), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(form.ListViewDevices->topLevelItem(row)->checkState(0), Qt::Checked);
            EXPECT_EQ(form.ListViewDevices->topLevelItem(row)->text(0), QString("Station %1").arg(5001 + row));
            EXPECT_EQ(StateOf(form, row), "Waiting for user to start the update");
            EXPECT_TRUE(form.RowInfo(row)->Supported);
            EXPECT_TRUE(form.RowInfo(row)->UpdateRequired);
        }
        // Called directly rather than waited for, so the summary and the buttons are up to date at
        // a known point.
        form.TimerUpdateStateTimer();
        EXPECT_EQ(form.Summary().Selected, 3u);
        EXPECT_TRUE(form.ButtonApplyUpdate->isEnabled());

        // The prompt function answers within this call, so the recorded confirmation can be
        // checked right after it.
        form.ButtonApplyUpdate->click();
        ASSERT_EQ(confirmations, std::vector<QString>{"You are about to update 3 Head Stations:"});
        EXPECT_FALSE(confirmOkAtFirst);
        EXPECT_EQ(confirmRows.size(), 3);

        // While the updates run, apply, the easy selection and the list are disabled and closing asks.
        ASSERT_TRUE(waitUntilProcessingEvents([&] {
            form.TimerUpdateStateTimer();
            return form.Summary().Busy > 0;
        }));
        EXPECT_FALSE(form.ButtonApplyUpdate->isEnabled());
        EXPECT_FALSE(form.ButtonActions->isEnabled());
        EXPECT_FALSE(form.ListViewDevices->isEnabled());
        // A widget never shown reports isVisible as false, so without this the check after the
        // close click could not tell a refused close from an accepted one.
        form.show();
        form.ButtonClose->click();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(questions[0].startsWith("It is not advised to cancel updates."));
        EXPECT_TRUE(form.isVisible());

        // Each head station restarts with the new firmware once its status connection went down.
        const bool finished = waitUntilProcessingEvents([&] {
            // Runs on every poll, so restarted keeps a station from being started twice. Waiting
            // until the handler has noticed the lost connection matters: a station back too early
            // could look as if it had never gone down.
            for (std::size_t i = 0; i < stations.size(); ++i)
                if (stations[i]->applied && !stations[i]->restarted && !handler.IsConnected(indexes[i]))
                    stations[i]->Restart("V1.310");
            form.TimerUpdateStateTimer();
            for (int row = 0; row < 3; ++row)
                if (StateOf(form, row) != "Finished successfully")
                    return false;
            return true;
        }, std::chrono::seconds(60));
        ASSERT_TRUE(finished) << StateOf(form, 0).toStdString() << " | " << StateOf(form, 1).toStdString() << " | "
                              << StateOf(form, 2).toStdString();
        for (const auto& station : stations) {
            const auto applied = station->update.lastApply();
            ASSERT_TRUE(applied);
            EXPECT_TRUE(applied->accepted);
        }
        EXPECT_TRUE(form.ButtonApplyUpdate->isEnabled());
        form.ButtonClose->click();
        // Still the one question from before: with no update busy, the window closes without
        // asking.
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_FALSE(form.isVisible());
    }
    // Closing the window deleted every update thread.
    char text[128];
    // A result of 0 means that the device has no update thread any more.
    for (int index : indexes)
        EXPECT_EQ(handler.GetRemoteUpdateStateText(index, text, sizeof text), 0);
}

TEST_F(RemoteUpdateForm, SameVersionUncheckedRowsOfflineStationsAndThePackageWarning)
{
    // Has the very version of the package built below, so an update is possible but not required.
    Station same(6001, "V1.301");
    const int sameIndex = AddStation(same);
    // A head station that never answers: offline and without an update port.
    headstation::HttpDataServer gone;
    // Started only to obtain a free port; after the stop nothing listens there, and the device
    // added for it stays offline.
    ASSERT_TRUE(gone.Start());
    ZanDrolixConfigStruct config;
    config.address = "127.0.0.1";
    config.port = gone.Port();
    gone.Stop();
    const int goneIndex = handler.AddDevice(config, false);
    ASSERT_GE(goneIndex, 0);
    // Waits for the answering station only, as the other one never gets an update port.
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return handler.HasUpdatePort(sameIndex); }));

    // V1.301 is the last version on the warning side; the test with V1.302 below covers the other
    // side of the limit.
    const auto old = MakePackage(V(1, 301));
    TFormRemoteUpdate form(nullptr, false, ShowFilterAll, old.get(), handler);
    EXPECT_FALSE(form.PanelPackageWarning->isHidden());
    auto* warning = form.PanelPackageWarning->findChild<QLabel*>("Value0");
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->text().startsWith("This package contains firmware that does not support remote update."));

    ASSERT_EQ(form.ListViewDevices->topLevelItemCount(), 2);
    QTreeWidgetItem* sameRow = form.ListViewDevices->topLevelItem(0);
    // Supported, but with nothing to gain from the update: such a row starts unchecked and gets no
    // thread until the user checks it.
    EXPECT_EQ(sameRow->checkState(0), Qt::Unchecked);
    EXPECT_EQ(StateOf(form, 0), "Not active");
    EXPECT_EQ(StateOf(form, 1), "Not connected");
    EXPECT_EQ(form.ListViewDevices->topLevelItem(1)->checkState(0), Qt::Unchecked);
    form.TimerUpdateStateTimer();
    EXPECT_FALSE(form.ButtonApplyUpdate->isEnabled());

    // Checking the row creates its waiting thread; the confirmation names the same version.
    sameRow->setCheckState(0, Qt::Checked);
    EXPECT_EQ(StateOf(form, 0), "Waiting for user to start the update");
    form.TimerUpdateStateTimer();
    EXPECT_TRUE(form.ButtonApplyUpdate->isEnabled());
    // The prompt still records the confirmation and ticks its box, but then rejects it.
    confirmAnswer = false;
    form.ButtonApplyUpdateClick();
    ASSERT_EQ(confirmations, std::vector<QString>{"You are about to update 1 Head Station:"});
    // One row more than in the test with three stations: the added last row is the note about the
    // same firmware.
    ASSERT_EQ(confirmRows.size(), 4);
    EXPECT_EQ(confirmRows[0], "PROFIBUS repeating will stop on the ZanDrolix set during the update procedure.");
    EXPECT_EQ(confirmRows[3], "1 Head Station has the same firmware compared to the selected package. An update "
                              "will be performed, but functionality will not change.");
    form.TimerUpdateStateTimer();
    // Refusing the confirmation starts nothing and keeps the waiting thread, so the user can apply
    // again.
    EXPECT_EQ(StateOf(form, 0), "Waiting for user to start the update");

    // Unchecking deletes the waiting thread.
    sameRow->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(StateOf(form, 0), "Not active");
    char text[128];
    // The handler agrees with the list: the thread is gone there too, not just the text in the
    // row.
    EXPECT_EQ(handler.GetRemoteUpdateStateText(sameIndex, text, sizeof text), 0);

    // The "supported only" filter hides the offline head station; select all checks what is shown.
    form.ShowSupported1->trigger();
    EXPECT_EQ(form.GetShowFilter(), ShowFilterSupported);
    // From here rows are looked up by number again, since the filter changes which items the list
    // holds.
    ASSERT_EQ(form.ListViewDevices->topLevelItemCount(), 1);
    form.Selectall1Click();
    EXPECT_EQ(StateOf(form, 0), "Waiting for user to start the update");
    // The only row shown was checked by the call before, so inverting unchecks it and takes its
    // waiting thread away.
    form.Invertselection1Click();
    EXPECT_EQ(StateOf(form, 0), "Not active");
}

TEST_F(RemoteUpdateForm, PackageOfV1302HasNoWarning)
{
    const auto pkg = MakePackage(V(1, 302));
    // No station was added, so the list stays empty; the test is about the warning and about the
    // filter given to the constructor showing up as the checked menu entry.
    TFormRemoteUpdate form(nullptr, false, ShowFilterUpdateRequired, pkg.get(), handler);
    EXPECT_TRUE(form.PanelPackageWarning->isHidden());
    EXPECT_TRUE(form.ShowUpdateRequired1->isChecked());
    EXPECT_EQ(form.ListViewDevices->topLevelItemCount(), 0);
}

} // namespace
