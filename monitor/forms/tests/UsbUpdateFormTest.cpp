// The USB update window offscreen with Fenstrup's simulated head stations: apply after the
// confirmation, the restart warning once, the state falling back when the head station restarts, and
// closing refused while a download runs.
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/TFormRestartWarning.h"
#include "monitor/forms/TFormUsbUpdate.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/StopRequest.h"

#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"

#include "tools/testsupport/QtApplication.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace monitor;
using namespace monitor::forms;
using testsupport::waitUntilProcessingEvents;
using fenstrup::SimulatedHeadStation;

// Pauses below a second take a millisecond of real time, longer ones (the bus's reply time-out, the
// service's pause after a run) 400 ms, so the window's 100 ms tick sees the states they hold. While
// long pauses are held, they last until the test lets them go.
class TestClock final : public win32::Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now() + offset_.load(); }
    void HoldLongPauses(bool hold) { hold_ = hold; }
    void sleepFor(std::chrono::milliseconds duration) override
    {
        while (hold_.load() && duration.count() >= 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto real = std::min(duration, duration.count() >= 1000 ? std::chrono::milliseconds(400)
                                                                      : std::chrono::milliseconds(1));
        std::this_thread::sleep_for(real);
        offset_ = offset_.load() + (duration - real);
    }

private:
    std::atomic<std::chrono::steady_clock::duration> offset_{std::chrono::steady_clock::duration::zero()};
    std::atomic<bool> hold_{false};
};

class UsbUpdateForm : public testing::Test {
protected:
    UsbUpdateForm()
    {
        const auto bytes = package::PackageWriter::package(package::PackageWriter::sample(0x8000 + 2000, 2, 5));
        std::istringstream file(std::string(bytes.begin(), bytes.end()));
        int code = -1;
        pkg = std::make_unique<package::ZanDrolixPackage>(file, "/tmp/usb.pkg", &code, nullptr);
        EXPECT_EQ(code, 0);
        bus->attach(station);
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* confirm = qobject_cast<TFormFirmwareUpdateConfirm*>(&dialog)) {
                confirmations.push_back(confirm->LabelMessage->text());
                confirmRows = confirm->WarningTexts().size();
                confirm->CheckBoxConfirm->click();
                return int(QDialog::Accepted);
            }
            if (qobject_cast<TFormRestartWarning*>(&dialog))
                ++restartWarnings;
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                boxes.push_back(box->text());
            return int(QDialog::Accepted);
        });
    }
    ~UsbUpdateForm() override { ui::SetPromptFunction({}); }

    TestClock busClock;
    TestClock serviceClock;
    std::shared_ptr<fenstrup::SimulatedHidBus> bus = std::make_shared<fenstrup::SimulatedHidBus>(busClock);
    fenstrup::BackendOverride useBus{bus};
    std::shared_ptr<SimulatedHeadStation> station = std::make_shared<SimulatedHeadStation>(1);
    std::unique_ptr<package::ZanDrolixPackage> pkg;
    std::vector<QString> confirmations;
    qsizetype confirmRows = 0;
    int restartWarnings = 0;
    std::vector<QString> boxes;
};

TEST_F(UsbUpdateForm, AppliesAfterTheConfirmationAndWarnsOnceOfTheRestart)
{
    TFormUsbUpdate form(nullptr, false, pkg.get(), serviceClock);
    form.show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.ButtonApplyUpdate->isEnabled(); }));
    EXPECT_EQ(form.LabelStatusValue->text(), "Head Station found and in firmware update mode");
    EXPECT_EQ(form.LabelStatusValue->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(form.findChild<QLabel*>("LabelStep2")->text(),
              "2. While holding down the navigation button, re-apply the power. (The red SF & IOF leds should now "
              "blink)");

    form.ButtonApplyUpdate->click();
    ASSERT_EQ(confirmations, std::vector<QString>{"You are about to update 1 Head Station:"});
    EXPECT_EQ(confirmRows, 3);
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return restartWarnings == 1; }));
    EXPECT_FALSE(station->inUpdateMode());
    ASSERT_TRUE(waitUntilProcessingEvents([&] {
        return form.LabelStatusValue->text() == "No Head Station found, or not in firmware update mode";
    }));
    EXPECT_EQ(form.LabelStatusValue->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(restartWarnings, 1);
    EXPECT_TRUE(boxes.empty());
    form.ButtonClose->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(UsbUpdateForm, ClosingIsRefusedWhileADownloadRuns)
{
    // The head station stays silent after the go command: the download hangs until the reply time-out.
    station->setReplyFault(0x42, SimulatedHeadStation::ReplyFault::Silent);
    TFormUsbUpdate form(nullptr, false, pkg.get(), serviceClock);
    form.show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.ButtonApplyUpdate->isEnabled(); }));
    form.ButtonApplyUpdateClick();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.Busy(); }));
    EXPECT_FALSE(form.ButtonApplyUpdate->isEnabled());
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes, std::vector<QString>{"Please wait for the update to finish before closing the dialog."});
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.LabelStatusValue->text() == "Error: Applying the update failed"; }));
    EXPECT_EQ(form.LabelStatusValue->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(form.Busy());
    EXPECT_EQ(restartWarnings, 0);
}

// The end of the desktop session (SIGTERM) while a download runs: the request cancels the window,
// which refuses with its wait message once; the download goes on and the request is over, so only
// the next signal asks again. Once the download has ended a request closes the window and then the
// main window.
TEST_F(UsbUpdateForm, ASessionEndDuringADownloadAsksOnceAndTheNextSignalAsksAgain)
{
    station->setReplyFault(0x42, SimulatedHeadStation::ReplyFault::Silent);
    busClock.HoldLongPauses(true); // the download waits for the go command's reply until let go
    QWidget mainWindow;
    int mainWindowClosed = 0;
    ui::InstallStopSignals({SIGTERM});
    ui::CloseOnStopRequest(&mainWindow, [&] { ++mainWindowClosed; });
    TFormUsbUpdate form(&mainWindow, false, pkg.get(), serviceClock);
    // Lets the download go before the window (and with it the service) is destroyed, however the test ends.
    const std::unique_ptr<TestClock, void (*)(TestClock*)> letGo(&busClock, [](TestClock* clock) { clock->HoldLongPauses(false); });
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.ButtonApplyUpdate->isEnabled(); }));
    form.ButtonApplyUpdateClick();
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.Busy(); }));
    // Several checks of the request (every 100 ms) pass in each of these.
    const auto checksPass = [] { waitUntilProcessingEvents([] { return false; }, std::chrono::milliseconds(600)); };
    const std::string wait = "Please wait for the update to finish before closing the dialog.";
    const auto shown = [this] {
        std::vector<std::string> texts;
        for (const QString& box : boxes)
            texts.push_back(box.toStdString());
        return texts;
    };

    std::raise(SIGTERM);
    checksPass();
    EXPECT_EQ(shown(), std::vector<std::string>{wait});
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Busy());
    EXPECT_FALSE(ui::StopRequested());
    EXPECT_EQ(mainWindowClosed, 0);

    std::raise(SIGTERM);
    checksPass();
    EXPECT_EQ(shown(), (std::vector<std::string>{wait, wait}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(mainWindowClosed, 0);

    busClock.HoldLongPauses(false);
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return !form.Busy(); }));
    std::raise(SIGTERM);
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return mainWindowClosed == 1; }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(ui::StopRequested());
}

TEST_F(UsbUpdateForm, TwoHeadStationsAreRedAndCannotBeUpdated)
{
    bus->attach(std::make_shared<SimulatedHeadStation>(2));
    TFormUsbUpdate form(nullptr, false, pkg.get(), serviceClock);
    ASSERT_TRUE(waitUntilProcessingEvents([&] { return form.LabelStatusValue->text() == "2 Head Stations found. Please connect only one"; }));
    EXPECT_EQ(form.LabelStatusValue->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(form.ButtonApplyUpdate->isEnabled());
}

} // namespace
