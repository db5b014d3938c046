// The driver's forms on the offscreen platform: the main form and its status, the watch that ends the
// program, the pipe test form against a running driver, the master status form and the debug forms.
#include "driver/core/DiagnosticLog.h"
#include "driver/core/QvmHeadStationSession.h"
#include "driver/core/QvmServer.h"
#include "driver/core/ZD_PB_Client.h"
#include "driver/forms/DriverForms.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/DesktopServices.h"
#include "driver/forms/RoundIndicator.h"
#include "driver/forms/tests/ConnectionCases.h"
#include "driver/forms/tests/FakeHeadStationLink.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QListView>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>
#include <utility>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace quandrix;

using ui::Q;

namespace {

// Counts the main form's Closed signals.
struct ClosedCounter {
    explicit ClosedCounter(TMainAppForm& form)
    {
        QObject::connect(&form, &TMainAppForm::Closed, [this] { ++count; });
    }
    int count = 0;
};

QStringList Lines(const QPlainTextEdit* edit)
{
    return edit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The answer the forms get when they ask whether a notification area exists, for the test's life.
struct TrayAnswer {
    explicit TrayAnswer(bool answer) : available(answer)
    {
        SetTrayProbe([this] { return available; });
    }
    ~TrayAnswer() { SetTrayProbe({}); }
    bool available;
};

class DriverFormsTest : public testing::Test {
protected:
    DriverFormsTest()
    {
        // Message boxes take the next answer; file dialogs choose the next path (empty: cancel).
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages << box->text();
                if (auto running = std::exchange(whileBoxOpen, nullptr))
                    running();
                if (boxAnswers.empty())
                    return static_cast<int>(QMessageBox::Ok);
                const int answer = boxAnswers.front();
                boxAnswers.pop_front();
                return answer;
            }
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (files == nullptr || fileAnswers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return static_cast<int>(QDialog::Rejected);
            }
            proposed << files->selectedFiles().value(0);
            const QString path = fileAnswers.front();
            fileAnswers.pop_front();
            if (path.isEmpty())
                return static_cast<int>(QDialog::Rejected);
            files->selectFile(path);
            return static_cast<int>(QDialog::Accepted);
        });
        ui::SetUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        forms.MainAppForm.SetPageOpener([this](const std::string& url, std::string& message) {
            pages.push_back(url);
            message = pageFailure;
            return pageFailure.empty() ? 0 : -1;
        });
    }
    ~DriverFormsTest() override
    {
        SetCurrentHeadStation(nullptr);
        ui::SetPromptFunction({});
        ui::SetUrlOpener({});
    }

    void UseLink() { SetCurrentHeadStation(link); }

    testsupport::TempDir dir;
    PipeLostState pipeLost;
    // A desktop with a notification area unless a test says otherwise.
    TrayAnswer tray{true};
    DriverForms forms{"/etc/zandrolix/Driver.cfg", pipeLost};
    std::shared_ptr<test::FakeHeadStationLink> link = std::make_shared<test::FakeHeadStationLink>();
    std::deque<int> boxAnswers;
    std::deque<QString> fileAnswers;
    QStringList messages;
    QStringList proposed;
    QStringList opened;
    // Runs once while the next box is open, as the timers do in a modal box's event loop.
    std::function<void()> whileBoxOpen;
    std::vector<std::string> pages;
    // What the desktop's opener answers; empty: the page opened.
    std::string pageFailure;
};

} // namespace

TEST_F(DriverFormsTest, MainFormShowsTheConnectionStateAndIsPhotographed)
{
    TMainAppForm& form = forms.MainAppForm;
    EXPECT_EQ(form.windowTitle(), "ZANdrolix QVM driver V1.2.8");
    EXPECT_EQ(form.TrayIcon1->toolTip(), "ZANdrolix QVM driver");
    EXPECT_EQ(form.Timer1->interval(), 200);

    UseLink();
    for (const test::ConnectionCase& c : test::kConnectionCases) {
        link->tcpState = c.state;
        form.Timer1Timer();
        EXPECT_EQ(form.Edit3->text(), c.status) << c.state;
        EXPECT_EQ(form.Edit1->text(), c.address) << c.state;
        EXPECT_EQ(form.Edit2->text(), c.port) << c.state;
        EXPECT_EQ(form.Shape1->Colour(), c.colour) << c.state;
    }

    // The picture of the connected driver is kept with the build.
    link->tcpState = 3;
    form.Timer1Timer();
    form.show();
    QApplication::processEvents();
    const QImage picture = form.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QPoint light = form.Shape1->mapTo(&form, form.Shape1->rect().center());
    EXPECT_EQ(picture.pixelColor(light * picture.devicePixelRatio()).rgb() & 0xFFFFFF, forms::colour::Lime);
    std::filesystem::create_directories(DRIVER_FORMS_ARTIFACTS);
    const QString file = QStringLiteral(DRIVER_FORMS_ARTIFACTS "/TMainAppForm.png");
    ASSERT_TRUE(picture.save(file));
    EXPECT_FALSE(QImage(file).isNull());

    // Without a head-station client the form says so.
    SetCurrentHeadStation(nullptr);
    form.Timer1Timer();
    EXPECT_EQ(form.Edit3->text(), "Not connected");
    EXPECT_EQ(form.Shape1->Colour(), forms::colour::Red);
}

TEST_F(DriverFormsTest, StartShowsOnlyTheTrayOrWithoutOneTheMainForm)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "notification area" : "no notification area");
        tray.available = available;
        PipeLostState state;
        DriverForms started("", state);
        started.Start();
        EXPECT_EQ(started.MainAppForm.isVisible(), !available);
        EXPECT_EQ(started.MainAppForm.TrayIcon1->isVisible(), available);
        for (QWidget* hidden : std::initializer_list<QWidget*>{&started.PipeTestForm, &started.MasterConnectForm,
                                                               &started.FormDebug, &started.FormAddDebug})
            EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    }
}

TEST_F(DriverFormsTest, WithoutANotificationAreaHideAndCloseMinimise)
{
    tray.available = false;
    PipeLostState state;
    DriverForms bare("", state);
    TMainAppForm& form = bare.MainAppForm;
    ClosedCounter closed(form);
    bare.Start();
    ASSERT_TRUE(form.isVisible());
    // A window of its own, so the desktop gives it a minimise box.
    EXPECT_EQ(form.windowType(), Qt::Window);

    const std::pair<const char*, std::function<void()>> hides[] = {
        {"Hide button", [&] { form.ButtonClose->click(); }},
        {"close box", [&] { form.close(); }},
        {"Hide menu item", [&] { form.Hide1->trigger(); }},
    };
    for (const auto& [name, hide] : hides) {
        SCOPED_TRACE(name);
        hide();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isMinimized());
        form.Show1->trigger();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.isMinimized());
    }
    form.Timer1Timer();
    EXPECT_FALSE(form.TrayIcon1->isVisible());
    EXPECT_EQ(closed.count, 0);

    // Once a notification area is there, the tray icon shows and Hide hides into it again.
    tray.available = true;
    form.Timer1Timer();
    EXPECT_TRUE(form.TrayIcon1->isVisible());
    form.ButtonClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed.count, 0);
}

TEST_F(DriverFormsTest, PipeTestFormFitsA1280By1024Screen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1280, 1024)) << "the test program runs on a 1280x1024 screen";
    TPipeTestForm& form = forms.PipeTestForm;
    EXPECT_LE(form.minimumSizeHint().width(), screen.width());
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.frameGeometry().x() << "," << form.frameGeometry().width();
    for (const QWidget* part : {static_cast<QWidget*>(form.GroupClient1), static_cast<QWidget*>(form.GroupClient2),
                                static_cast<QWidget*>(form.Preset1ComboBox), static_cast<QWidget*>(form.InitClient2Button)}) {
        const QRect shown(part->mapToGlobal(QPoint(0, 0)), part->size());
        EXPECT_TRUE(screen.contains(shown)) << part->objectName().toStdString();
    }
    // Near the right edge still.
    EXPECT_GE(form.frameGeometry().right(), screen.right() - 2 * forms::pipetest::RightEdgeOverlap);
}

TEST_F(DriverFormsTest, ClosingHidesAndOnlyAConfirmedShutdownEndsTheProgram)
{
    TMainAppForm& form = forms.MainAppForm;
    ClosedCounter closed(form);
    UseLink();
    link->tcpState = 3;
    form.show();
    form.ButtonClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed.count, 0);
    form.Show1->trigger();
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed.count, 0);

    boxAnswers = {QMessageBox::No, QMessageBox::Yes};
    form.ButtonShutdown->click();
    EXPECT_EQ(closed.count, 0);
    EXPECT_EQ(link->disconnects, 0);
    form.Shutdown1->trigger();
    EXPECT_EQ(messages, QStringList({Q(forms::mainform::ConfirmShutdown), Q(forms::mainform::ConfirmShutdown)}));
    EXPECT_EQ(link->disconnects, 1);
    EXPECT_EQ(closed.count, 1);
    EXPECT_TRUE(form.CanClose());
}

TEST_F(DriverFormsTest, WatchTimerClosesTheProgramOnceThePipeIsLost)
{
    ClosedCounter closed(forms.MainAppForm);
    EXPECT_EQ(forms.PipeTestForm.Timer1->interval(), 500);
    EXPECT_TRUE(forms.PipeTestForm.Timer1->isActive()) << "the watch runs while the form is hidden";
    forms.PipeTestForm.Timer1Timer();
    EXPECT_EQ(closed.count, 0);

    pipeLost.ReportLost();
    forms.PipeTestForm.Timer1Timer();
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(pipeLost.Get(), PipeLostState::ShutDown);
    forms.PipeTestForm.Timer1Timer();
    EXPECT_EQ(closed.count, 1);

    // The real timer does it by itself.
    PipeLostState other;
    DriverForms second("", other);
    ClosedCounter secondClosed(second.MainAppForm);
    other.ReportLost();
    QEventLoop loop;
    QObject::connect(&second.MainAppForm, &TMainAppForm::Closed, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(secondClosed.count, 1);
}

TEST_F(DriverFormsTest, AltF11ShowsTheTrafficViewerAndBrowseOpensTheHeadStationPage)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F11, Qt::AltModifier);
    QApplication::sendEvent(forms.PipeTestForm.Send1Edit, &release);
    EXPECT_TRUE(forms.FormDebug.isVisible());
    forms.FormDebug.hide();

    // Nothing opens while the head station is not connected.
    UseLink();
    link->tcpState = 1;
    forms.MainAppForm.Button1->click();
    forms.MainAppForm.TimerExecuteTimer();
    EXPECT_TRUE(pages.empty());
    link->tcpState = 3;
    forms.MainAppForm.Button1->click();
    forms.MainAppForm.TimerExecuteTimer();
    EXPECT_EQ(pages, std::vector<std::string>{"http://192.168.1.17"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// An opener that fails (no browser for the address) is not a page shown: the user is told why, and
// the driver's diagnostic log keeps the same line.
TEST_F(DriverFormsTest, APageTheDesktopCannotOpenIsShownAndLoggedWithTheOpenersMessage)
{
    std::string line;
    while (DiagnosticLog().GetLine(line) >= 0) {
    }
    UseLink();
    link->tcpState = 3;
    pageFailure = "xdg-open: no method available for opening 'http://192.168.1.17'";
    forms.MainAppForm.Button1->click();
    forms.MainAppForm.TimerExecuteTimer();
    const QString expected = QStringLiteral(
        "The web page http://192.168.1.17 could not be opened: xdg-open: no method available for opening "
        "'http://192.168.1.17'");
    EXPECT_EQ(messages, QStringList{expected});
    ASSERT_GE(DiagnosticLog().GetLine(line), 0);
    EXPECT_NE(line.find(expected.toStdString()), std::string::npos) << line;
}

// A saved log the desktop cannot open is told in a box with the opener's message.
TEST_F(DriverFormsTest, ASavedLogTheDesktopCannotOpenIsShownWithTheOpenersMessage)
{
    ui::SetReportingUrlOpener([this](const QUrl& url, QString& message) {
        opened << url.toLocalFile();
        message = QStringLiteral("xdg-open: no method available");
        return false;
    });
    const QString path = QString::fromStdString((dir / "complete.log").string());
    fileAnswers = {path};
    forms.FormDebug.ButtonSaveLog->click();
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(messages, QStringList{"The file " + path + " could not be opened: xdg-open: no method available"});
}

TEST_F(DriverFormsTest, PipeTestFormRunsATransactionAgainstARunningDriver)
{
    win32::Process driver;
    ASSERT_EQ(win32::Process::start({(testsupport::programDir().parent_path() / "program" / "Quandrix").string(),
                                     "-qvmserver_formtest"},
                                    driver),
              win32::ERROR_SUCCESS);
    TPipeTestForm& form = forms.PipeTestForm;
    EXPECT_EQ(form.Client1PipeNameEdit->text(), "\\\\.\\pipe\\QVM_TRACE_SERVER_interface3");
    EXPECT_EQ(form.Preset1ComboBox->count(), 31);
    EXPECT_EQ(form.Preset1ComboBox->currentText(), "GetInterfaceList");
    form.Client1PipeNameEdit->setText(Q(QvmServerPipeName("formtest")));
    for (int i = 0; i < 500 && !form.Client(1).IsOpen(); ++i) {
        form.InitClient1ButtonClick();
        if (!form.Client(1).IsOpen())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(form.Client(1).IsOpen());

    form.SetTransactionWait(5000);
    form.Transaction1->click();
    form.Preset1ComboBox->setCurrentIndex(10);
    form.Preset1ComboBoxChange();
    EXPECT_EQ(form.Send1Edit->text(), "CheckBusPrm");
    form.Transaction1->click();
    EXPECT_EQ(Lines(form.Client1RichEdit), QStringList({">> GetQVMVersion", "<< #GetQVMVersion ok,1,0,0,0",
                                                        ">> CheckBusPrm", "<< #UnknownCommand: 'CheckBusPrm'"}));

    // Send, and the watch timer's read shows the answer.
    form.Client1RichEdit->clear();
    form.Send1Edit->setText("GetPrm BusPrm.TSlot.Val");
    form.Send1->click();
    for (int i = 0; i < 500 && Lines(form.Client1RichEdit).size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        form.Timer1Timer();
    }
    EXPECT_EQ(Lines(form.Client1RichEdit),
              QStringList({">> GetPrm BusPrm.TSlot.Val", "<< #GetPrm ok,BusPrm.TSlot.Val,\"300\""}));

    // The test client is the driver's command client: closing it ends the driver.
    form.InitClient1ButtonClick();
    EXPECT_FALSE(form.Client(1).IsOpen());
    ASSERT_EQ(driver.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(driver.exitCode(), 0u);

    // A closed client only shows what it sent.
    form.Client2RichEdit->clear();
    form.Send2->click();
    EXPECT_EQ(Lines(form.Client2RichEdit), QStringList({">> GetQVMVersion"}));
}

TEST_F(DriverFormsTest, PipeTestFormShowsTheServerAndTheDiagnosticLog)
{
    ASSERT_EQ(StartQvmServer("formlog", {}), win32::ERROR_SUCCESS);
    TPipeTestForm& form = forms.PipeTestForm;
    form.Client2PipeNameEdit->setText(Q(QvmServerPipeName("formlog")));
    form.InitClient2ButtonClick();
    ASSERT_TRUE(form.Client(2).IsOpen());
    for (int i = 0; i < 500 && form.ThreadCountLabel->text() != "1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        form.Timer1Timer();
    }
    EXPECT_EQ(form.ThreadCountLabel->text(), "1");
    EXPECT_TRUE(form.ServerRichEdit->toPlainText().contains("Client handler thread started"));
    const QString saved = QString::fromStdString((dir / "server.txt").string());
    fileAnswers = {saved};
    form.SaveLogButton->click();
    EXPECT_NE(testsupport::readFile(dir / "server.txt").find("Client handler thread started"), std::string::npos);
    form.ClearLogButton->click();
    EXPECT_TRUE(form.ServerRichEdit->toPlainText().isEmpty());
    form.InitClient2ButtonClick();
    StopQvmServer();

    DiagnosticLog().AddLine("(Busparam set response)");
    form.Timer4Timer();
    EXPECT_TRUE(form.RichEdit1->toPlainText().endsWith("(Busparam set response)"));

    // Periodic sending takes its period from the edit and stops when the form closes.
    form.PeriodicTime1Edit->setText("750");
    form.PeriodicSend1CheckBox->setChecked(true);
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_EQ(form.Timer2->interval(), 750);
    form.show();
    form.close();
    EXPECT_FALSE(form.PeriodicSend1CheckBox->isChecked());
    EXPECT_FALSE(form.Timer2->isActive());
}

// "Debug SavePrms" whose files cannot be written, sent from the pipe test form to the driver's server
// with its real head-station sessions: the client gets the one reply the language has, and the traffic
// viewer (between the command and the reply) and the pipe test form's diagnostics name the folder and
// the system's reason.
TEST_F(DriverFormsTest, ADebugSavePrmsThatCannotWriteIsShownInTheViewerAndThePipeTestForm)
{
    // A file where the state folder's parent should be: the dump folder cannot be made, not even by root.
    dir.write("state", "not a folder");
    const testsupport::ScopedEnv state("XDG_STATE_HOME", (dir / "state").string());
    const std::string told = "Debug SavePrms failed: cannot create the folder " +
                             (dir / "state" / "veldquarn" / "Quandrix").string() + ": Not a directory";
    for (std::string line; DiagnosticLog().GetLine(line) >= 0;) {
    }
    SetHeadStationSessionFactory(QvmHeadStationSessionFactory());
    ASSERT_EQ(StartQvmServer("formdump", {}), win32::ERROR_SUCCESS);
    TPipeTestForm& form = forms.PipeTestForm;
    form.Client1PipeNameEdit->setText(Q(QvmServerPipeName("formdump")));
    form.InitClient1ButtonClick();
    ASSERT_TRUE(form.Client(1).IsOpen());
    form.SetTransactionWait(5000);
    form.Send1Edit->setText("Debug SavePrms");
    form.Transaction1->click();
    EXPECT_EQ(Lines(form.Client1RichEdit), QStringList({">> Debug SavePrms", "<< #Debug SavePrms"}));

    // The traffic viewer shows the current head-station client's lines: the text after the line's
    // number and time.
    TFormDebug& viewer = forms.FormDebug;
    viewer.show();
    viewer.Timer1Timer();
    std::vector<std::string> traffic;
    for (const std::string& line : viewer.Book().Lines())
        if (const std::size_t number = line.find(": "), time = line.find(": ", number + 2);
            number != std::string::npos && time != std::string::npos && line.find("Debug SavePrms") != std::string::npos)
            traffic.push_back(line.substr(time + 2));
    EXPECT_EQ(traffic, (std::vector<std::string>{"QVM>> Debug SavePrms", told, "QVM<< #Debug SavePrms"}));

    form.Timer4Timer();
    EXPECT_TRUE(form.RichEdit1->toPlainText().endsWith(QString::fromStdString(told)))
        << form.RichEdit1->toPlainText().toStdString();

    form.InitClient1ButtonClick();
    StopQvmServer();
    SetHeadStationSessionFactory({});
}

TEST_F(DriverFormsTest, MasterStatusFormFollowsTheStatusTexts)
{
    TMasterConnectForm& form = forms.MasterConnectForm;
    EXPECT_EQ(form.windowTitle(), "ZANdrolix QVM driver");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    UseLink();
    link->statusTexts = {"Logging in..."};
    form.Timer1Timer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.LabelState->text(), "Logging in...");
    form.Timer1Timer(); // nothing waiting: unchanged
    EXPECT_TRUE(form.isVisible());
    link->statusTexts = {"Setting bus parameters...", ""};
    form.Timer1Timer();
    EXPECT_EQ(form.LabelState->text(), "Setting bus parameters...");
    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());

    link->statusTexts = {"Logging in..."};
    form.Timer1Timer();
    EXPECT_TRUE(form.isVisible());
    SetCurrentHeadStation(nullptr);
    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DriverFormsTest, TrafficViewerTakesLinesOnlyWhileShownAndFilters)
{
    TFormDebug& viewer = forms.FormDebug;
    EXPECT_EQ(viewer.windowTitle(), "ZANdrolix QVM Driver Debug");
    EXPECT_EQ(viewer.DisplayedLines(), QStringList());
    UseLink();
    link->trafficLines = {"1: t: ZD<< XWKIP_V1C2_CMD_INITIATE (userref=100, addr=32)",
                          "2: t: ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)",
                          "3: t: QVM>> C2ReadReq 3,0,8,240 (cref=3, slot=0, index=8, length=240)",
                          "4: t: ZD<< XWKIP_V1C2_CMD_READREQ (cref=3, slot=0, index=8, length=240)",
                          "5: t: QVM<< #C2ReadReq+ 3,0,8,2,0x0A0B"};
    viewer.Timer1Timer();
    EXPECT_EQ(link->trafficLines.size(), 5u) << "a hidden viewer leaves the lines waiting";

    viewer.show();
    viewer.Timer1Timer();
    EXPECT_TRUE(link->trafficLines.empty());
    ASSERT_EQ(viewer.Book().Lines().size(), 7u);
    EXPECT_EQ(viewer.Book().Lines()[0], "/etc/zandrolix/Driver.cfg");
    EXPECT_EQ(viewer.Book().Lines()[1], "ZANdrolix QVM driver V1.2.8.0000");
    EXPECT_EQ(viewer.StatusPanel->text(), "Total/Displayed lines: 7/7");

    viewer.ComboBoxFilter->setEditText("*REQ*+");
    viewer.Timer1Timer();
    EXPECT_EQ(viewer.DisplayedLines(), QStringList({"5: t: QVM<< #C2ReadReq+ 3,0,8,2,0x0A0B"}));
    EXPECT_EQ(viewer.StatusPanel->text(), "Total/Displayed lines: 7/1");
    EXPECT_TRUE(viewer.ComboBoxFilter->styleSheet().contains("80ff80"));
    viewer.ComboBoxFilterKeyPress();
    EXPECT_EQ(viewer.ComboBoxFilter->itemText(0), "*REQ*+");
    viewer.ComboBoxFilterExit(); // already listed: not added twice
    EXPECT_EQ(viewer.ComboBoxFilter->count(), 6);

    // A frozen screen keeps what it shows.
    viewer.CheckBoxFreeze->setChecked(true);
    viewer.ButtonClearFilter->click();
    viewer.Timer1Timer();
    EXPECT_EQ(viewer.DisplayedLines().size(), 1);
    viewer.CheckBoxFreeze->setChecked(false);
    viewer.Timer1Timer();
    EXPECT_EQ(viewer.DisplayedLines().size(), 7);
    EXPECT_TRUE(viewer.ComboBoxFilter->styleSheet().contains("ffffff"));

    // Scrolling by hand away from the end lets go of the bottom; back at the end it sticks again.
    for (int i = 0; i < 300; ++i)
        link->trafficLines.push_back("filler " + std::to_string(i));
    viewer.Timer1Timer();
    QScrollBar* bar = viewer.StringGridLog->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    EXPECT_FALSE(viewer.CheckBoxStickToBottom->isChecked());
    link->trafficLines.push_back("one more");
    viewer.Timer1Timer();
    EXPECT_EQ(bar->value(), 0) << "a viewer not stuck to the bottom stays where the user put it";
    bar->setValue(bar->maximum());
    EXPECT_TRUE(viewer.CheckBoxStickToBottom->isChecked());

    // The lines reached the additional debug form.
    QApplication::processEvents();
    TFormAddDebug& add = forms.FormAddDebug;
    ASSERT_EQ(add.ListViewCref->topLevelItemCount(), 1);
    EXPECT_EQ(add.ListViewCref->topLevelItem(0)->text(0), "3");
    EXPECT_EQ(add.ListViewCref->topLevelItem(0)->text(2), "32");
    EXPECT_EQ(add.ListViewCref->topLevelItem(0)->text(4), "1");
    ASSERT_EQ(add.ListViewRequest->topLevelItemCount(), 1);
    EXPECT_EQ(add.ListViewRequest->topLevelItem(0)->text(0), "ReadReq");
    add.Button2->click();
    EXPECT_EQ(add.ListViewRequest->topLevelItemCount(), 0);
    viewer.Button3->click();
    EXPECT_TRUE(add.isVisible());
    viewer.Button1->click();
    EXPECT_TRUE(forms.PipeTestForm.isVisible());
}

TEST_F(DriverFormsTest, TrafficViewerSavesLoadsAndClears)
{
    TFormDebug& viewer = forms.FormDebug;
    UseLink();
    link->trafficLines = {"1: t: ZD<< XWKIP_V1C2_CMD_INITIATE (userref=100, addr=32)",
                          "2: t: ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)"};
    viewer.show();
    viewer.Timer1Timer();

    const QString complete = QString::fromStdString((dir / "complete.log").string());
    fileAnswers = {complete, QString()};
    viewer.ButtonSaveLog->click();
    EXPECT_TRUE(proposed.value(0).endsWith("_complete.log")) << proposed.value(0).toStdString();
    EXPECT_TRUE(QFileInfo(proposed.value(0)).fileName().startsWith("QVM_driver_"));
    EXPECT_EQ(opened, QStringList({complete}));
    EXPECT_EQ(testsupport::readFile(dir / "complete.log"),
              "Connection 1: cref=3, addr=32, userref=100\r\n/etc/zandrolix/Driver.cfg\r\n"
              "ZANdrolix QVM driver V1.2.8.0000\r\n"
              "1: t: ZD<< XWKIP_V1C2_CMD_INITIATE (userref=100, addr=32)\r\n"
              "2: t: ZD>> XWKIP_V1C2_IND_INITIATE_CREF (ok) (userref=100, cref=3)\r\n");
    viewer.ButtonSaveFiltered->click(); // cancelled: nothing written or opened
    EXPECT_EQ(opened.size(), 1);

    // Saving as it goes: the lines so far, then each new one.
    const QString autoSave = QString::fromStdString((dir / "auto.log").string());
    fileAnswers = {autoSave};
    viewer.CheckBoxSaveToFile->click();
    EXPECT_TRUE(proposed.last().endsWith("_AutoSave.log"));
    link->trafficLines = {"3: t: ZD<< XWKIP_FDL_CMD_GET_LIVELIST"};
    viewer.Timer1Timer();
    EXPECT_TRUE(testsupport::readFile(dir / "auto.log").ends_with("(ok) (userref=100, cref=3)\r\n3: t: ZD<< XWKIP_FDL_CMD_GET_LIVELIST\r\n"));

    viewer.ButtonClearLog->click();
    EXPECT_FALSE(viewer.CheckBoxSaveToFile->isChecked());
    EXPECT_EQ(viewer.DisplayedLines(), QStringList({"Log cleared by user.", "/etc/zandrolix/Driver.cfg",
                                                    "ZANdrolix QVM driver V1.2.8.0000"}));
    link->trafficLines = {"4: t: later"};
    viewer.Timer1Timer();
    EXPECT_FALSE(testsupport::readFile(dir / "auto.log").ends_with("later\r\n")) << "the auto-save file was closed";

    // Loading replaces the lines; a file that cannot be read is reported and changes nothing.
    fileAnswers = {complete, QString::fromStdString((dir / "absent.log").string())};
    viewer.Button2->click();
    EXPECT_EQ(viewer.DisplayedLines().size(), 5);
    viewer.Button2->click();
    EXPECT_EQ(viewer.DisplayedLines().size(), 5);
    EXPECT_EQ(messages.size(), 1);
}

// Every way the forms write a whole log over one the user chose, on a disk that fills up: the old
// log stays as it was, nothing else is left beside it, and the failure is told.
TEST_F(DriverFormsTest, AWholeLogThatCannotBeWrittenLeavesTheOldOneAndIsTold)
{
    TFormDebug& viewer = forms.FormDebug;
    UseLink();
    for (int i = 0; i < 100; ++i)
        link->trafficLines.push_back(std::to_string(i) + ": t: ZD>> XWKIP_FDL_CMD_GET_LIVELIST (ok)");
    viewer.show();
    viewer.Timer1Timer();
    forms.PipeTestForm.ServerRichEdit->setPlainText(QString::fromStdString(std::string(2000, 's')));
    std::string old;
    while (old.size() < 3000)
        old += "an earlier log, kept until a whole new one is written\r\n";
    const QString path = QString::fromStdString((dir / "old.log").string());
    const struct {
        const char* control;
        QAbstractButton* button;
        QString reason;
    } cases[] = {{"Save log", viewer.ButtonSaveLog, "The file could not be written (File too large)."},
                 {"Save filtered log", viewer.ButtonSaveFiltered, "The file could not be written (File too large)."},
                 {"Save directly to file", viewer.CheckBoxSaveToFile, "The file could not be created (File too large)."},
                 {"the pipe test form's Save Log", forms.PipeTestForm.SaveLogButton, "File too large"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.control);
        dir.write("old.log", old);
        messages.clear();
        fileAnswers = {path};
        {
            // Below the lines to be written and below the old log.
            testsupport::FileSizeLimit full(1024);
            row.button->click();
        }
        EXPECT_EQ(testsupport::readFile(dir / "old.log"), old);
        EXPECT_EQ(messages, QStringList{path + ": " + row.reason});
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(viewer.CheckBoxSaveToFile->isChecked());
        EXPECT_FALSE(viewer.Book().AutoSaving());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

// "Save directly to file" on a disk that fills up while traffic comes: told once in a box that names
// the file, also when the timer ticks on with more traffic while the box is open; the box is
// unchecked and the lines that follow go to the viewer only.
TEST_F(DriverFormsTest, AnAutoSaveFileThatStopsTakingLinesIsToldOnceAndClosed)
{
    TFormDebug& viewer = forms.FormDebug;
    UseLink();
    viewer.show();
    viewer.Timer1Timer();
    const QString path = QString::fromStdString((dir / "auto.log").string());
    fileAnswers = {path};
    viewer.CheckBoxSaveToFile->click();
    ASSERT_TRUE(viewer.Book().AutoSaving());
    const std::string started = testsupport::readFile(dir / "auto.log");
    whileBoxOpen = [&] {
        link->trafficLines.push_back("while the box is open");
        viewer.Timer1Timer();
    };
    {
        testsupport::FileSizeLimit full(started.size() + 100);
        for (int i = 0; i < 20; ++i)
            link->trafficLines.push_back(std::to_string(i) + ": t: ZD>> XWKIP_FDL_CMD_GET_LIVELIST (ok)");
        viewer.Timer1Timer();
        link->trafficLines.push_back("later");
        viewer.Timer1Timer();
    }
    EXPECT_EQ(messages, QStringList{path + ": The file could not be written (File too large); saving directly to it "
                                           "has stopped."});
    EXPECT_FALSE(viewer.CheckBoxSaveToFile->isChecked());
    EXPECT_FALSE(viewer.Book().AutoSaving());
    EXPECT_FALSE(whileBoxOpen) << "no box was open while the timer ticked";
    EXPECT_TRUE(testsupport::readFile(dir / "auto.log").starts_with(started));
    EXPECT_EQ(viewer.Book().Lines().back(), "later");
}

// "Save directly to file" on a disk that fills in the middle of a tick's lines, wherever the limit
// falls (before the first line, inside a line, between its CR and LF, just after a line): the file
// keeps the lines it took whole, ends with a line end, and the user is told once.
TEST_F(DriverFormsTest, AnAutoSaveThatFillsTheDiskEndsWithTheLastWholeLine)
{
    TFormDebug& viewer = forms.FormDebug;
    UseLink();
    viewer.show();
    viewer.Timer1Timer();
    const QString path = QString::fromStdString((dir / "auto.log").string());
    const std::string line = "t: ZD>> XWKIP_FDL_CMD_GET_LIVELIST (ok)";
    const std::size_t lineBytes = line.size() + 2;
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, line.size(), line.size() + 1, lineBytes,
                                   3 * lineBytes + 7}) {
        SCOPED_TRACE(room);
        messages.clear();
        fileAnswers = {path};
        viewer.CheckBoxSaveToFile->click();
        ASSERT_TRUE(viewer.Book().AutoSaving());
        const std::string started = testsupport::readFile(dir / "auto.log");
        {
            testsupport::FileSizeLimit full(started.size() + room);
            link->trafficLines.assign(10, line);
            viewer.Timer1Timer();
        }
        std::string expected = started;
        for (std::size_t i = 0; i < room / lineBytes; ++i)
            expected += line + "\r\n";
        EXPECT_EQ(testsupport::readFile(dir / "auto.log"), expected);
        EXPECT_EQ(messages.size(), 1);
        EXPECT_FALSE(viewer.CheckBoxSaveToFile->isChecked());
    }
}

TEST_F(DriverFormsTest, FormsShowTheRealMasterClient)
{
    // The driver's own head-station client, connected to the simulated head station.
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    auto client = std::make_shared<ZD_PB_Client>();
    SetCurrentHeadStation(client);
    ASSERT_EQ(client->TcpConnect("127.0.0.1", station.port(), 5000), 0);
    for (int i = 0; i < 500 && client->GetTcpState() != HeadStationLink::TcpConnected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    forms.MainAppForm.Timer1Timer();
    EXPECT_EQ(forms.MainAppForm.Edit3->text(), "Connected");
    EXPECT_EQ(forms.MainAppForm.Edit1->text(), "127.0.0.1");
    EXPECT_EQ(forms.MainAppForm.Edit2->text(), QString::number(station.port()));

    client->PushStatusText("Logging in...");
    forms.MasterConnectForm.Timer1Timer();
    EXPECT_TRUE(forms.MasterConnectForm.isVisible());
    EXPECT_EQ(forms.MasterConnectForm.LabelState->text(), "Logging in...");
    client->PushStatusText("");
    forms.MasterConnectForm.Timer1Timer();
    EXPECT_FALSE(forms.MasterConnectForm.isVisible());

    // Its traffic log, in the client's own line form, reaches the viewer and the request list.
    ASSERT_GT(client->SendV1C2ReadReq(0, std::vector<std::uint8_t>(261)), 0);
    forms.FormDebug.show();
    forms.FormDebug.Timer1Timer();
    QApplication::processEvents();
    const QStringList shown = forms.FormDebug.DisplayedLines();
    EXPECT_TRUE(shown.filter("ZD<< XWKIP_V1C2_CMD_READREQ").size() == 1) << shown.join('\n').toStdString();
    ASSERT_EQ(forms.FormAddDebug.ListViewRequest->topLevelItemCount(), 1);
    EXPECT_EQ(forms.FormAddDebug.ListViewRequest->topLevelItem(0)->text(0), "ReadReq");

    // "Shut down" closes the head station's connection.
    boxAnswers = {QMessageBox::Yes};
    forms.MainAppForm.ButtonShutdown->click();
    for (int i = 0; i < 500 && client->GetTcpState() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client->GetTcpState(), 0);
}
