// The updater's windows on the offscreen platform, against simulated head stations. Every dialog
// they run is answered through the programs' shared dialog hook (platform/ui/Prompt.h); a dialog
// that escapes it and runs a modal loop of its own is closed by a watchdog and fails the test.
#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"
#include "hid/ulvaster/InstructionForm.h"
#include "hid/ulvaster/MainForm.h"
#include "hid/ulvaster/ProgressForm.h"
#include "hid/ulvaster/RestartWarningForm.h"
#include "monitor/package/PackageWriter.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ulvaster;
using fenstrup::SimulatedHeadStation;

namespace {

// Sets up the simulated bus, a valid package on disk and the answers to the dialogs, so that a
// test can click through an update without a user. What the dialogs showed is kept in the members
// for comparison.
class FormsTest : public testing::Test {
protected:
    FormsTest()
    {
        // The answer depends on the kind of dialog, and its return value stands for the dialog's
        // result. A dialog of an unknown kind is rejected, as if the user had cancelled it.
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages << box->text();
                captions << box->windowTitle();
                return int(QMessageBox::Ok);
            }
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                fileDialogs << files->objectName() + ": " + files->windowTitle();
                // The path is read when the dialog runs, so a test can still point `packagePath`
                // at another package after the fixture is built.
                files->selectFile(packagePath);
                return int(QDialog::Accepted);
            }
            if (auto* warning = qobject_cast<TRestartWarningForm*>(&dialog)) {
                ++warningsShown;
                // The warning closes itself once four minutes have passed.
                warning->show();
                // The ticks are called directly instead of waiting for the timer. After 240 of
                // them the window must still be open, and the 241st must close it; both findings
                // are kept for the test.
                for (int second = 0; second < 240; ++second)
                    warning->Timer1Timer();
                warningOpenAfter240 = warning->isVisible();
                warning->Timer1Timer();
                warningClosedAfter241 = !warning->isVisible();
                return warning->result();
            }
            return int(QDialog::Rejected);
        });
        // The timer can fire only while events are processed, as in a dialog's own modal loop.
        // Closing the dialog ends that loop, so the test fails with its title instead of hanging.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                escaped << modal->windowTitle();
                modal->close();
            }
        });
        watchdog.start(200);
        const auto bytes = package::PackageWriter::package(package::PackageWriter::sample(0x8000 + 200, 2, 4));
        packagePath = QString::fromStdString(dir.write("fw.pkg", std::string(bytes.begin(), bytes.end())).string());
    }
    ~FormsTest() override
    {
        // The hook holds a pointer to this fixture, so it is taken out before the members it
        // writes to are destroyed.
        ui::SetPromptFunction({});
        // Checked here so that it covers each test of the fixture without a line of its own there.
        EXPECT_TRUE(escaped.isEmpty()) << "dialogs run past the hook: " << escaped.join("|").toStdString();
    }

    std::shared_ptr<SimulatedHeadStation> plugIn(int number)
    {
        auto station = std::make_shared<SimulatedHeadStation>(number);
        bus->attach(station);
        return station;
    }

    // The program's windows, outside production mode.
    struct Windows {
        // The instruction window refers to the other two, so they are declared before it and
        // destroyed after it.
        TMainForm mainForm;
        TRestartWarningForm warning;
        TInstructionForm form {mainForm, warning, false};
    };
    // The user's way to an update: the instruction window shown, the head station seen, "Start update".
    static void startUpdate(Windows& windows)
    {
        windows.form.show();
        // "Start update" is enabled by a tick that finds exactly one head station, so a station
        // must be plugged in before this call.
        windows.form.Timer1Timer();
        windows.form.OkButtonClick();
    }

    // The bus is built from the clock and the override from the bus, so these members keep this
    // order.
    testsupport::FakeClock clock;
    testsupport::TempDir dir;
    std::shared_ptr<fenstrup::SimulatedHidBus> bus = std::make_shared<fenstrup::SimulatedHidBus>(clock);
    fenstrup::BackendOverride useBus{bus};
    QStringList messages;
    QStringList captions;
    QStringList fileDialogs;
    QStringList escaped;
    QTimer watchdog;
    QString packagePath;
    int warningsShown = 0;
    bool warningOpenAfter240 = false;
    bool warningClosedAfter241 = false;
};

} // namespace

TEST_F(FormsTest, StatusFollowsTheNumberOfHeadStations)
{
    TMainForm mainForm;
    TRestartWarningForm warning;
    TInstructionForm form(mainForm, warning, false);
    form.show();
    // Until the first tick the window knows nothing of the bus, and an update cannot be started.
    EXPECT_EQ(form.StatusLabel->text(), "<detecting>");
    EXPECT_FALSE(form.OkButton->isEnabled());
    EXPECT_TRUE(form.Timer1->isActive());

    struct Step {
        int attached;
        const char* text;
        const char* colour;
        bool startEnabled;
    };
    // The last step goes back from two head stations to one, which shows that the error state
    // clears without reopening the window.
    const Step steps[] = {
        {0, "No Head Station connected, or not in firmware update mode.", "red", false},
        {1, "OK: Head Station connected and in firmware update mode.", "blue", true},
        {2, "Too many Head Stations connected. Please only connect one.", "red", false},
        {1, "OK: Head Station connected and in firmware update mode.", "blue", true},
    };
    std::vector<std::shared_ptr<SimulatedHeadStation>> attached;
    for (const auto& step : steps) {
        // Plugs in or removes stations until the step's number is reached; going from 2 to 1 takes
        // away the one attached last.
        while (static_cast<int>(attached.size()) < step.attached)
            attached.push_back(plugIn(static_cast<int>(attached.size()) + 1));
        while (static_cast<int>(attached.size()) > step.attached) {
            bus->detach(attached.back());
            attached.pop_back();
        }
        form.Timer1Timer();
        EXPECT_EQ(form.StatusLabel->text(), step.text) << step.attached;
        EXPECT_TRUE(form.StatusLabel->styleSheet().contains(step.colour)) << step.attached;
        EXPECT_EQ(form.OkButton->isEnabled(), step.startEnabled) << step.attached;
        // The Enter key acts on the default button, so it moves to Cancel whenever an update may
        // not start.
        EXPECT_EQ(form.OkButton->isDefault(), step.startEnabled) << step.attached;
        EXPECT_EQ(form.CancelButton->isDefault(), !step.startEnabled) << step.attached;
    }
}

TEST_F(FormsTest, ASuccessfulUpdateShowsTheRestartWarningAndEnds)
{
    auto station = plugIn(1);
    TMainForm mainForm;
    TRestartWarningForm warning;
    TInstructionForm form(mainForm, warning, false);
    EXPECT_EQ(form.windowTitle(), "ZanDrolix Head Station update tool V1.9");
    form.show();
    bool closed = false;
    // Connected before the click, because the whole update, the closing included, runs inside that
    // click.
    QObject::connect(&form, &TInstructionForm::Closed, [&] { closed = true; });
    form.Timer1Timer();
    // A click on a disabled button does nothing in Qt, so this also relies on the tick before
    // having enabled it.
    form.OkButton->click();
    EXPECT_TRUE(closed);

    EXPECT_EQ(station->acknowledged(), (std::vector<std::uint8_t>{0x40, 0x41, 0x43, 0x42}));
    // On this way the restart warning takes the place of the closing message, so a message box
    // here would be an error.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(warningsShown, 1);
    EXPECT_TRUE(warningOpenAfter240);
    EXPECT_TRUE(warningClosedAfter241);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(mainForm.isVisible());
    EXPECT_FALSE(mainForm.frmProgress->isVisible());
    EXPECT_TRUE(mainForm.statusBar()->currentMessage().startsWith("Updating package OK: MajVer=16, MinVer=9, AmountOfFiles=2"));
}

TEST_F(FormsTest, ProductionModeStaysReadyForTheNextHeadStation)
{
    auto station = plugIn(1);
    TMainForm mainForm;
    TRestartWarningForm warning;
    // The last argument switches production mode on: the restart warning is left out and the
    // window stays open after the update.
    TInstructionForm form(mainForm, warning, true);
    EXPECT_EQ(form.windowTitle(), "ZanDrolix Head Station update tool V1.9 (Production tool)");
    form.show();
    form.Timer1Timer();
    form.OkButtonClick();

    EXPECT_FALSE(station->inUpdateMode());
    EXPECT_EQ(warningsShown, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(form.Timer1->isActive());
    // The updated head station has restarted and left update mode; the next one can come.
    form.Timer1Timer();
    EXPECT_EQ(form.StatusLabel->text(), "No Head Station connected, or not in firmware update mode.");
    // The first station is still on the bus but no longer counts, as it has left update mode. With
    // the second one the count is therefore 1, not 2, and the start is enabled.
    plugIn(2);
    form.Timer1Timer();
    EXPECT_TRUE(form.OkButton->isEnabled());
}

TEST_F(FormsTest, AFailedUpdateReportsAndWaitsAgain)
{
    auto station = plugIn(1);
    // The refusal of 0x41 comes in the application phase, after 0x40 has been accepted, and leads
    // to the -500 expected below.
    station->setReplyFault(0x41, SimulatedHeadStation::ReplyFault::Negative);
    Windows windows;
    startUpdate(windows);
    TMainForm& mainForm = windows.mainForm;
    TInstructionForm& form = windows.form;

    EXPECT_EQ(fileDialogs.join('|').toStdString(), "odPackFile: Select a Head Station package");
    EXPECT_EQ(messages, QStringList{"Application update error (-500)"});
    EXPECT_EQ(captions.join('|').toStdString(), "Head Station update tool");
    EXPECT_EQ(mainForm.statusBar()->currentMessage(), "Unable to copy package to Head Station");
    EXPECT_EQ(warningsShown, 0);
    EXPECT_TRUE(form.isVisible());
    // The ticks go on after a failure, so the window keeps following the head stations and the
    // user can try again.
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_TRUE(station->inUpdateMode());
}

TEST_F(FormsTest, TheHiddenFormsButtonAddsTheClosingMessage)
{
    plugIn(1);
    TMainForm mainForm;
    // The update is started on the main form itself, without the instruction window; here the
    // closing message is shown in place of the restart warning.
    mainForm.btnDoUpdateCb->click();
    // Ends the test if the list is empty, since first() below needs an element.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("Head Station is restarting..."));
    EXPECT_TRUE(mainForm.btnDoUpdateCb->isEnabled());
    // The window keeps its last value after the update. The steps of the last phase add up to
    // about 95, so 94 leaves room for rounding.
    EXPECT_GE(mainForm.frmProgress->Value(), 94.0);
}

TEST_F(FormsTest, ABadFilePackageIsRefusedBeforeTheProgressWindowOrAnyRecord)
{
    // A byte of the last file changed: the file package's data check value no longer matches.
    auto bytes = package::PackageWriter::package(package::PackageWriter::sample(0x8000 + 200, 2, 4));
    // Flips a single bit 20 bytes before the end; the lengths and the entries stay intact, so the
    // data check value alone gives the damage away.
    bytes[bytes.size() - 20] ^= 0x01;
    packagePath = QString::fromStdString(dir.write("damaged.pkg", std::string(bytes.begin(), bytes.end())).string());
    auto station = plugIn(1);
    Windows windows;
    startUpdate(windows);
    TMainForm& mainForm = windows.mainForm;
    TInstructionForm& form = windows.form;

    // The list is compared whole, so the refusal must show exactly one message and no restart
    // text.
    EXPECT_EQ(messages, QStringList{"Package update error (-100)"});
    EXPECT_EQ(mainForm.statusBar()->currentMessage(), "Unable to copy package to Head Station");
    EXPECT_EQ(station->reportsReceived(), 0u);
    // The progress window takes its phase's caption when it is shown.
    EXPECT_TRUE(mainForm.frmProgress->windowTitle().isEmpty()) << mainForm.frmProgress->windowTitle().toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_TRUE(station->inUpdateMode());
}
