// The converter window on the offscreen platform, driven through its own open and save dialogs and
// message boxes, which the test answers through the prompt function.
#include "gsd/GsdTexts.h"
#include "gsd/TWendelorerForm.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/FakeClock.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace wendelor;

namespace {

const std::filesystem::path kData = GSD_TEST_DATA;

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Space pressed and released on the window's focused widget, as the user presses it.
void PressSpace(QWidget& window)
{
    QWidget* target = window.focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Runs an action for each event of a type that reaches a watched object.
class EventWatch : public QObject {
public:
    void on(QObject* watched, QEvent::Type type, std::function<void()> action)
    {
        watched->installEventFilter(this);
        actions_.push_back({watched, type, std::move(action)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        for (const Action& action : actions_)
            if (action.watched == watched && action.type == event->type())
                action.run();
        return false;
    }

private:
    struct Action {
        QObject* watched;
        QEvent::Type type;
        std::function<void()> run;
    };
    std::vector<Action> actions_;
};

class FormTest : public testing::Test {
protected:
    FormTest()
    {
        // Each file dialog takes the next answer: a path to choose, or an empty one to cancel.
        ui::SetPromptFunction([this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                messages << box->windowTitle() + ": " + box->text();
                return static_cast<int>(QMessageBox::Ok);
            }
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (files == nullptr || answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return static_cast<int>(QDialog::Rejected);
            }
            asked << files->objectName();
            proposed << (files->selectedFiles().isEmpty() ? QString() : files->selectedFiles().constFirst());
            const QString answer = answers.front();
            answers.pop_front();
            if (answer.isEmpty()) {
                dialog.reject();
            } else {
                files->selectFile(answer);
                dialog.accept(); // QFileDialog::accept, with its own checks
            }
            return files->result();
        });
        // The wait before saving begins when Convert greys; the next tick of the event loop lets its
        // whole time pass at once, unless the test holds it.
        events.on(form.ConvertButton, QEvent::EnabledChange, [this] { waitBegan = !form.ConvertButton->isEnabled(); });
        passTime.setInterval(1);
        QObject::connect(&passTime, &QTimer::timeout, [this] {
            if (waitBegan && !holdTime) {
                waitBegan = false;
                clock.advance(std::chrono::milliseconds(kWaitBeforeSaveMs));
            }
        });
        passTime.start();
    }
    ~FormTest() override { ui::SetPromptFunction({}); }

    std::filesystem::path CopyInput(const std::string& name)
    {
        return dir.write(name, testsupport::readFile(kData / "pa_pressure.gsd"));
    }

    std::chrono::milliseconds Waited() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    }

    testsupport::FakeClock clock;
    const win32::Clock::TimePoint start = clock.now();
    testsupport::TempDir dir;
    TWendelorerForm form{clock};
    std::deque<QString> answers;
    QStringList asked;
    QStringList proposed;
    QStringList messages;
    EventWatch events;
    bool waitBegan = false;
    bool holdTime = false;
    QTimer passTime;
};

TEST_F(FormTest, ConvertsAFileThroughTheOpenAndSaveDialogs)
{
    form.show();
    const auto input = CopyInput("pa_pressure.gsd");
    const auto output = dir / "converted.gsd";
    answers = {Q(input), Q(output)};

    form.ConvertButton->click();

    EXPECT_EQ(asked, (QStringList{"OpenDialog1", "SaveDialog1"}));
    // The proposal is the identifier's name beside the input.
    EXPECT_EQ(proposed.value(1), Q(dir / "ZEV_04D2.GSD"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(testsupport::readFile(output), testsupport::readFile(kData / "pa_pressure_dp.gsd"));
    EXPECT_EQ(testsupport::readFile(input), testsupport::readFile(kData / "pa_pressure.gsd"));
    EXPECT_EQ(Waited(), std::chrono::milliseconds(2000));
}

TEST_F(FormTest, RefusedFilesAreReportedAndTheWindowStaysUsable)
{
    const auto dp = dir.write("dp.gsd", "#Profibus_DP\r\n31.25_supp = 0\r\n12M_supp = 1\r\n");
    // Converted before, with its PA line first in the file, where it stays uncommented.
    const auto converted = dir.write("done.gsd", ";GSD has been converted with GSD converter V0.3\r\n31.25_supp = 1\r\n"
                                                 "31.25_supp = 0;Added\r\n");
    answers = {Q(dp), Q(converted)};
    form.ConvertButton->click();
    form.ConvertButton->click();
    EXPECT_EQ(messages, (QStringList{QString("Error: ") + kNotPaGsd, QString("Error: ") + kAlreadyConverted}));
    EXPECT_EQ(asked, (QStringList{"OpenDialog1", "OpenDialog1"}));
    EXPECT_EQ(Waited(), std::chrono::milliseconds(0));

    // Cancelling either dialog writes nothing.
    const auto input = CopyInput("pa.gsd");
    answers = {QString(), Q(input), QString()};
    form.ConvertButton->click();
    form.ConvertButton->click();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);

    const auto output = dir / "out.gsd";
    answers = {Q(input), Q(output)};
    form.ConvertButton->click();
    EXPECT_EQ(testsupport::readFile(output), testsupport::readFile(kData / "pa_pressure_dp.gsd"));
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(FormTest, FailureToWriteTheOutputIsReported)
{
    const auto output = dir / "missing folder" / "out.gsd";
    answers = {Q(CopyInput("pa.gsd")), Q(output)};
    form.ConvertButton->click();
    EXPECT_EQ(asked, (QStringList{"OpenDialog1", "SaveDialog1"}));
    EXPECT_EQ(messages, QStringList{"Error: Unable to write file " + Q(output)});
}

// The user confirms replacing an existing file and the disk fills up while the new one is written:
// the old file is left as it was, the failure is told, and nothing else is left in the folder.
TEST_F(FormTest, AReplacedFileThatCannotBeWrittenKeepsItsOldContent)
{
    const auto input = CopyInput("pa.gsd");
    std::string old;
    while (old.size() < 3000)
        old += ";Converted before, kept until the new file is whole\r\n";
    const auto output = dir.write("old.gsd", old);
    answers = {Q(input), Q(output)};
    // The save dialog asks itself whether to replace the file; the user says yes.
    QStringList confirmed;
    QTimer confirm;
    confirm.setInterval(1);
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            confirmed << question->text();
            question->button(QMessageBox::Yes)->click();
        }
    });
    confirm.start();
    {
        // Less than the converted file's 1763 bytes and less than the old file.
        testsupport::FileSizeLimit full(1024);
        form.ConvertButton->click();
    }

    EXPECT_EQ(confirmed.size(), 1) << confirmed.join("\n").toStdString();
    EXPECT_EQ(messages, QStringList{"Error: Unable to write file " + Q(output)});
    EXPECT_EQ(testsupport::readFile(output), old);
    EXPECT_EQ(testsupport::fileNames(dir.path()), (std::vector<std::string>{"old.gsd", "pa.gsd"}));
}

TEST_F(FormTest, WindowPaintsAndAnswersDuringTheWaitBeforeSaving)
{
    form.show();
    QApplication::processEvents();
    const auto output = dir / "converted.gsd";
    answers = {Q(CopyInput("pa_pressure.gsd")), Q(output)};
    int paints = 0;
    events.on(&form, QEvent::Paint, [&] { ++paints; });
    holdTime = true;
    bool convertGreyed = false;
    int paintsDuringWait = 0;
    QTimer during;
    during.setInterval(1);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!waitBegan)
            return;
        convertGreyed = !form.ConvertButton->isEnabled();
        EXPECT_FALSE(std::filesystem::exists(output)) << "nothing is saved before the wait is over";
        if (paints == 0) {
            form.update();
            return;
        }
        paintsDuringWait = paints;
        holdTime = false;
    });
    during.start();

    form.ConvertButton->click();

    EXPECT_GT(paintsDuringWait, 0);
    EXPECT_TRUE(convertGreyed);
    EXPECT_TRUE(form.ConvertButton->isEnabled());
    EXPECT_EQ(Waited(), std::chrono::milliseconds(2000));
    EXPECT_EQ(testsupport::readFile(output), testsupport::readFile(kData / "pa_pressure_dp.gsd"));
}

TEST_F(FormTest, ClosingTheWindowDuringTheWaitAsksForNoOutputName)
{
    form.show();
    answers = {Q(CopyInput("pa_pressure.gsd"))};
    holdTime = true;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (waitBegan)
            form.CloseButton->click();
    });
    closer.start();

    form.ConvertButton->click();

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(asked, QStringList{"OpenDialog1"});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FormTest, WindowAndDialogsAsTheUserSeesThem)
{
    EXPECT_EQ(form.windowTitle(), "GSD Converter V0.3");
    EXPECT_EQ(form.size(), QSize(276, 127));
    EXPECT_EQ(form.ConvertButton->text(), "Convert GSD (single file)");
    EXPECT_EQ(form.CloseButton->text(), "Close");

    EXPECT_EQ(form.OpenDialog1->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(form.OpenDialog1->nameFilters(), QStringList{"*.gs?"});
    EXPECT_EQ(form.SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(form.SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(form.SaveDialog1->nameFilters().size(), 2);
    for (QFileDialog* dialog : {form.OpenDialog1, form.SaveDialog1}) {
        EXPECT_EQ(dialog->defaultSuffix(), "gsd");
        EXPECT_EQ(dialog->directory().absolutePath(), QDir::current().absolutePath());
    }

    // The save dialog adds the suffix to a name typed without one.
    const auto output = dir / "typed";
    answers = {Q(CopyInput("pa.gsd")), Q(output)};
    form.ConvertButton->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "typed.gsd"));

    form.show();
    ASSERT_TRUE(form.isVisible());
    form.CloseButton->click();
    EXPECT_FALSE(form.isVisible());
}

// Converting file after file from the keyboard: Space on Convert converts, and after the save the
// focus is on Convert again, so the next Space converts the next file instead of closing the window.
TEST_F(FormTest, FromTheKeyboardTheFocusIsOnConvertAgainAfterAConversion)
{
    form.show();
    QApplication::processEvents();
    form.ConvertButton->setFocus();
    ASSERT_EQ(form.focusWidget(), form.ConvertButton);
    const auto first = dir / "first.gsd";
    const auto second = dir / "second.gsd";
    answers = {Q(CopyInput("a.gsd")), Q(first), Q(CopyInput("b.gsd")), Q(second)};

    ASSERT_NO_FATAL_FAILURE(PressSpace(form));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(form.focusWidget(), form.ConvertButton);

    ASSERT_NO_FATAL_FAILURE(PressSpace(form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(testsupport::readFile(second), testsupport::readFile(kData / "pa_pressure_dp.gsd"));
    EXPECT_EQ(asked, (QStringList{"OpenDialog1", "SaveDialog1", "OpenDialog1", "SaveDialog1"}));
    EXPECT_EQ(form.focusWidget(), form.ConvertButton);
}

// A focus the user put elsewhere during the wait stays where they put it.
TEST_F(FormTest, AFocusMovedDuringTheWaitIsLeftWhereTheUserPutIt)
{
    form.show();
    QApplication::processEvents();
    QPushButton other(QStringLiteral("other"), &form);
    other.show();
    form.ConvertButton->setFocus();
    answers = {Q(CopyInput("a.gsd")), Q(dir / "out.gsd")};
    holdTime = true;
    QTimer mover;
    mover.setInterval(1);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (!waitBegan || !holdTime)
            return;
        other.setFocus();
        holdTime = false;
    });
    mover.start();

    form.ConvertButton->click();

    EXPECT_TRUE(std::filesystem::exists(dir / "out.gsd"));
    EXPECT_EQ(form.focusWidget(), &other);
}

TEST_F(FormTest, TheSaveDialogsFiltersReadAsDescriptionAndPattern)
{
    EXPECT_EQ(form.SaveDialog1->nameFilters(), (QStringList{"GSD files (*.gs?)", "All files (*)"}));
}

} // namespace
