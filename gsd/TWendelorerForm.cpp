/*
 * Builds the converter's window and drives one conversion per click: open dialog, read, convert,
 * timed wait, save dialog, write. Each step runs only if the one before it succeeded, and a
 * cancelled dialog ends the click quietly. The wait spins a nested event loop, so other handlers
 * can run in the middle of a click. Closing the window reaches that loop through a pointer that is
 * set only while it runs.
 */
#include "gsd/TWendelorerForm.h"

#include "gsd/GsdTexts.h"
#include "platform/ui/Prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace wendelor {

namespace {

std::filesystem::path LocalPath(const QString& file) { return std::filesystem::path(QFile::encodeName(file).toStdString()); }

} // namespace

TWendelorerForm::TWendelorerForm(win32::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowSystemMenuHint)
    , ConvertButton(new QPushButton(QString::fromUtf8(kConvertCaption), this))
    , CloseButton(new QPushButton(QString::fromUtf8(kCloseCaption), this))
    , OpenDialog1(new QFileDialog(this))
    , SaveDialog1(new QFileDialog(this))
    , clock_(clock)
{
    setObjectName("WendelorerForm");
    setWindowTitle(QString::fromUtf8(kFormCaption));
    setFont(QFont(QString::fromUtf8(kFormFont)));
    setFixedSize(kFormClientWidth, kFormClientHeight);

    ConvertButton->setObjectName("ConvertButton");
    ConvertButton->setGeometry(48, 24, 180, 33);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setGeometry(48, 72, 180, 33);
    connect(ConvertButton, &QPushButton::clicked, this, &TWendelorerForm::ConvertButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TWendelorerForm::CloseButtonClick);

    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setDefaultSuffix(kDefaultSuffix);
    OpenDialog1->setNameFilter(QString::fromUtf8(kOpenFilter));

    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(kDefaultSuffix);
    SaveDialog1->setNameFilters({QString::fromUtf8(kSaveFilterGsd), QString::fromUtf8(kSaveFilterAll)});

    // The views carry their own length, so it is passed along instead of relying on a terminating
    // zero.
    converter_.SetMessageSink([this](std::string_view caption, std::string_view text) {
        ShowMessage(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
    FormCreate();
}

TWendelorerForm::~TWendelorerForm() = default;

void TWendelorerForm::FormCreate()
{
    // Both dialogs start where the program was started from.
    OpenDialog1->setDirectory(QDir::currentPath());
    SaveDialog1->setDirectory(QDir::currentPath());
}

void TWendelorerForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window, so one that was moved and hidden comes back where it
    // was. With an available area of 1920x1040 at the origin, 959,519 minus 137,63 puts the corner
    // at 822,456.
    if (!centred_ && screen() != nullptr) {
        centred_ = true;
        move(screen()->availableGeometry().center() - rect().center());
    }
}

void TWendelorerForm::ConvertButtonClick()
{
    if (ui::Prompt(*OpenDialog1) != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString input = OpenDialog1->selectedFiles().constFirst();
    // The order matters: a failed read keeps the lines held before, and converting after it would
    // work on the previous file.
    if (converter_.ReadGsdFile(LocalPath(input)) == -1 || converter_.ConvertGsd() == -1)
        return;

    if (!WaitBeforeSave())
        return;

    const QString proposed = QFileInfo(input).absolutePath() + QDir::separator() +
                             QString::fromStdString(Wendelorer::OutputFileName(converter_.IdentNumber()));
    SaveDialog1->selectFile(proposed);
    if (ui::Prompt(*SaveDialog1) != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString output = SaveDialog1->selectedFiles().constFirst();
    // The converter only returns -1 here and sends no message itself, so the window has to tell
    // the user.
    if (converter_.WriteGsdFile(LocalPath(output)) == -1)
        ShowMessage(QString::fromUtf8(kErrorCaption), QString::fromUtf8(kUnableToWrite).arg(QDir::toNativeSeparators(output)));
}

bool TWendelorerForm::WaitBeforeSave()
{
    const win32::Clock::TimePoint end = clock_.now() + std::chrono::milliseconds(kWaitBeforeSaveMs);
    QEventLoop loop;
    QTimer poll;
    poll.setSingleShot(true);
    const auto schedule = [&] {
        // The time left is taken afresh from the clock on each tick, so late ticks do not add up.
        // With 2000 ms left the timer runs 50 ms, with 30 ms left only 30.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock_.now()).count();
        if (left <= 0) {
            loop.quit();
            return;
        }
        poll.start(static_cast<int>(std::min<long long>(left, kWaitPollMs)));
    };
    connect(&poll, &QTimer::timeout, &loop, schedule);
    schedule();
    // The first call may find the time already over. Its quit() comes before exec() and would have
    // no effect, so the loop must not be entered then.
    if (poll.isActive()) {
        // Greying Convert moves the focus on (to Close); a user converting file after file from the
        // keyboard finds it on Convert again, unless they moved it themselves during the wait.
        const bool hadFocus = focusWidget() == ConvertButton;
        ConvertButton->setEnabled(false);
        // Read after the greying has moved the focus, so a different widget later means the user
        // moved it.
        const QWidget* movedTo = focusWidget();
        closedDuringWait_ = false;
        waitLoop_ = &loop;
        loop.exec();
        waitLoop_ = nullptr;
        ConvertButton->setEnabled(true);
        if (hadFocus && !closedDuringWait_ && focusWidget() == movedTo)
            ConvertButton->setFocus(Qt::OtherFocusReason);
    }
    return !closedDuringWait_;
}

void TWendelorerForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The base class has decided by now whether the close is accepted; a refused one lets the wait
    // go on.
    if (waitLoop_ != nullptr && event->isAccepted()) {
        closedDuringWait_ = true;
        waitLoop_->quit();
    }
}

void TWendelorerForm::CloseButtonClick() { close(); }

void TWendelorerForm::ShowMessage(const QString& caption, const QString& text)
{
    ui::ShowMessageBox(this, QMessageBox::Critical, caption, text);
}

} // namespace wendelor
