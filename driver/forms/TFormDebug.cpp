/*
 * Shows the lines of a log book through a filter and lets the user save, load and clear them.
 * While the form is visible a timer drives it: each tick moves waiting traffic lines into the
 * book, flushes the book and, unless the screen is frozen, rebuilds the list. Button actions
 * change the book and rebuild at once. Two flags tie this together: linesChanged_ tells Rebuild
 * that the book has new content, and scrollingItself_ tells the scroll slot that the form and not
 * the user moved the list.
 */
#include "driver/forms/TFormDebug.h"

#include "driver/core/DriverTexts.h"
#include "driver/core/HeadStationLink.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/DesktopServices.h"
#include "driver/forms/TFormAddDebug.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace quandrix {

using ui::Q;

namespace {

using namespace forms::debugform;

// Six hex digits filled up with zeros: 0x00FF00 becomes #00ff00, where without the filling it
// would be #ff00.
QString ColourSheet(std::uint32_t colour)
{
    return QStringLiteral("QComboBox { background-color: #%1; }").arg(colour, 6, 16, QLatin1Char('0'));
}

} // namespace

TFormDebug::TFormDebug(std::filesystem::path configPath, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , configPath_(std::move(configPath))
{
    Build();
}

// A viewer for lines that come through AddLine or a loaded file: it reads no driver traffic, adds
// no header lines and hides the buttons for the two driver forms.
TFormDebug::TFormDebug(LogBookOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , book_(std::move(options))
    , driverTraffic_(false)
{
    Build();
}

// Shared by both constructors, so driverTraffic_ and book_ must be set before it runs. The timer
// starts last, when all that a tick touches exists.
void TFormDebug::Build()
{
    setObjectName(QStringLiteral("FormDebug"));
    setWindowTitle(Q(Caption));

    model_ = new QStringListModel(this);
    StringGridLog = new QListView(this);
    StringGridLog->setObjectName(QStringLiteral("StringGridLog"));
    StringGridLog->setModel(model_);
    // Lets Qt measure one row for all, which matters with thousands of lines.
    StringGridLog->setUniformItemSizes(true);
    StringGridLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridLog->setSelectionMode(QAbstractItemView::ExtendedSelection);

    ComboBoxFilter = new QComboBox(this);
    ComboBoxFilter->setObjectName(QStringLiteral("ComboBoxFilter"));
    ComboBoxFilter->setEditable(true);
    // Qt adds no entries itself on Return; RememberFilter does it, at the top of the list.
    ComboBoxFilter->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view item : FilterItems)
        ComboBoxFilter->addItem(Q(item));
    ComboBoxFilter->setEditText(QString());
    ComboBoxFilter->setMinimumWidth(240);

    CheckBoxStickToBottom = new QCheckBox(Q(StickToBottom), this);
    CheckBoxStickToBottom->setChecked(true);
    CheckBoxFreeze = new QCheckBox(Q(FreezeScreen), this);
    CheckBoxSaveToFile = new QCheckBox(Q(SaveToFile), this);
    ButtonClearLog = new QPushButton(Q(ClearLog), this);
    ButtonSaveLog = new QPushButton(Q(SaveLog), this);
    ButtonClearFilter = new QPushButton(Q(ClearFilter), this);
    ButtonSaveFiltered = new QPushButton(Q(SaveFiltered), this);
    Button1 = new QPushButton(Q(ShowPipeTest), this);
    Button2 = new QPushButton(Q(LoadLog), this);
    Button3 = new QPushButton(Q(AdditionalInfo), this);
    StatusBar1 = new QStatusBar(this);
    StatusPanel = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel, 1);

    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("Filter:"), this), 0, 0);
    controls->addWidget(ComboBoxFilter, 0, 1);
    controls->addWidget(ButtonClearFilter, 0, 2);
    controls->addWidget(new QLabel(Q(FilterHint), this), 0, 3);
    controls->addWidget(CheckBoxStickToBottom, 1, 0);
    controls->addWidget(CheckBoxFreeze, 1, 1);
    controls->addWidget(CheckBoxSaveToFile, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ButtonClearLog, ButtonSaveLog, ButtonSaveFiltered, Button2, Button1, Button3})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(StringGridLog, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(900, 600);

    Timer1 = new QTimer(this);
    Timer1->setInterval(PeriodMs);

    connect(Timer1, &QTimer::timeout, this, &TFormDebug::Timer1Timer);
    connect(StringGridLog->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TFormDebug::StringGridLogTopLeftChanged);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFormDebug::ButtonClearLogClick);
    connect(ButtonSaveLog, &QPushButton::clicked, this, &TFormDebug::ButtonSaveLogClick);
    connect(ButtonSaveFiltered, &QPushButton::clicked, this, &TFormDebug::ButtonSaveFilteredClick);
    // Return sends both signals, so RememberFilter runs twice; the second time it finds the entry
    // and does nothing.
    connect(ComboBoxFilter->lineEdit(), &QLineEdit::returnPressed, this, &TFormDebug::ComboBoxFilterKeyPress);
    connect(ComboBoxFilter->lineEdit(), &QLineEdit::editingFinished, this, &TFormDebug::ComboBoxFilterExit);
    connect(ButtonClearFilter, &QPushButton::clicked, this, &TFormDebug::ButtonClearFilterClick);
    connect(Button1, &QPushButton::clicked, this, &TFormDebug::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormDebug::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormDebug::Button3Click);
    // The signal is clicked and not toggled, so the setChecked(false) calls in this form do not
    // come back into the slot.
    connect(CheckBoxSaveToFile, &QCheckBox::clicked, this, &TFormDebug::CheckBoxSaveToFileClick);

    Button1->setVisible(driverTraffic_);
    Button3->setVisible(driverTraffic_);
    AddHeaderLines();
    Timer1->start();
}

// The line is shown at the next tick of a visible, unfrozen viewer.
void TFormDebug::AddLine(std::string line)
{
    book_.Add(std::move(line));
    linesChanged_ = true;
}

TFormDebug::~TFormDebug() = default;

QStringList TFormDebug::DisplayedLines() const { return model_->stringList(); }

void TFormDebug::AddHeaderLines()
{
    if (!driverTraffic_)
        return;
    book_.Add(configPath_.string());
    book_.Add(GetVersionText(true));
}

void TFormDebug::Timer1Timer()
{
    // While the viewer is hidden the lines wait in the traffic log (which keeps its newest 10000).
    if (!isVisible())
        return;
    // The local shared_ptr keeps the client alive through the loop even if another becomes current
    // meanwhile.
    std::shared_ptr<HeadStationLink> link = driverTraffic_ ? CurrentHeadStation() : nullptr;
    if (link) {
        std::string line;
        // Only a negative result ends the loop; 0 still counts as a line.
        while (link->GetTrafficLine(line) >= 0) {
            // Must come before the move below, which leaves nothing dependable in line.
            if (addDebugForm_ != nullptr)
                addDebugForm_->TrackLine(line);
            book_.Add(std::move(line));
            linesChanged_ = true;
            // A moved-from string has unspecified content, so it is emptied before it is used
            // again.
            line.clear();
        }
    }
    std::string error;
    // Stands before the freeze test: freezing stops the display, not the saving.
    if (!book_.Flush(&error))
        AutoSaveFailed(error);
    if (!CheckBoxFreeze->isChecked())
        Rebuild();
}

void TFormDebug::Rebuild()
{
    const QString typed = ComboBoxFilter->currentText();
    // With exact case the text is only trimmed, so " Req- " becomes "Req-"; otherwise it is
    // lowered with its blanks kept, giving " req- ".
    const QString filter = book_.Options().exactCaseFilter ? typed.trimmed() : typed.toLower();
    ComboBoxFilter->setStyleSheet(ColourSheet(filter.isEmpty() ? forms::colour::White : forms::colour::FilterActive));
    // Typing in the filter box needs no signal of its own, since each rebuild compares the text
    // with the one last shown. When neither lines nor filter changed, the list is left alone.
    if (linesChanged_ || filter != shownFilter_) {
        QStringList shown;
        for (const std::string& line : book_.Filtered(filter.toStdString()))
            shown << QString::fromStdString(line);
        // Replacing the model's lines moves the scroll bar, which would otherwise reach
        // StringGridLogTopLeftChanged and change the stick-to-bottom box as if the user had
        // scrolled.
        scrollingItself_ = true;
        const int top = StringGridLog->verticalScrollBar()->value();
        model_->setStringList(shown);
        // The scroll bar limits the value to its range, so a list that became shorter ends at its
        // last page.
        StringGridLog->verticalScrollBar()->setValue(top);
        scrollingItself_ = false;
        linesChanged_ = false;
        shownFilter_ = filter;
    }
    StatusPanel->setText(Q(LineCounts).arg(book_.Lines().size()).arg(model_->rowCount()));
    if (CheckBoxStickToBottom->isChecked()) {
        scrollingItself_ = true;
        StringGridLog->scrollToBottom();
        scrollingItself_ = false;
    }
}

void TFormDebug::StringGridLogTopLeftChanged()
{
    if (scrollingItself_)
        return;
    const QScrollBar* bar = StringGridLog->verticalScrollBar();
    // Scrolling up releases the box and scrolling back down sets it again: with a maximum of 500,
    // 480 clears it and 500 ticks it. A list that fits the view has maximum 0 and counts as being
    // at the bottom.
    CheckBoxStickToBottom->setChecked(bar->value() >= bar->maximum());
}

void TFormDebug::ButtonClearLogClick()
{
    book_.Clear();
    // Saving stops before the new lines are added, so a cleared log starts outside the old file.
    book_.StopAutoSave();
    CheckBoxSaveToFile->setChecked(false);
    book_.Add(std::string(LogCleared));
    AddHeaderLines();
    linesChanged_ = true;
    // Called directly, so the cleared log shows even while the screen is frozen.
    Rebuild();
}

// Returns an empty path when the user cancels, which the callers take as the sign to stop. The
// kind is used only for saving.
QString TFormDebug::AskFileName(bool save, std::string_view kind)
{
    QFileDialog dialog(this);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilter(save ? Q(SaveFilter) : Q(LoadFilter));
    if (save) {
        dialog.setDefaultSuffix(Q(LogExtension));
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // Fills the caller's own structure, where localtime would use a shared buffer.
        localtime_r(&now, &local);
        dialog.selectFile(QString::fromStdString(LogFileName(local, kind, book_.Options().fileNamePrefix)));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ui::Prompt(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TFormDebug::SaveLines(std::string_view kind, const std::vector<std::string>& lines)
{
    const QString path = AskFileName(true, kind);
    if (path.isEmpty())
        return;
    // Fetched after the dialog, so the head shows the connections as they stand when the file is
    // written.
    const std::vector<std::string> head = addDebugForm_ != nullptr ? addDebugForm_->ConnectionLines()
                                                                   : std::vector<std::string>{};
    if (std::string reason; !SaveLogFile(path.toStdString(), head, lines, &reason)) {
        ShowFileError(this, path, Q(NotWritten).arg(QString::fromStdString(reason)));
        return;
    }
    OpenDocument(this, path);
}

void TFormDebug::ButtonSaveLogClick()
{
    // The braces copy the lines before the dialog opens. Ticks go on while it is open and may
    // change the book, but the saved log is the one at the click.
    SaveLines(Complete, {book_.Lines().begin(), book_.Lines().end()});
}

void TFormDebug::ButtonSaveFilteredClick()
{
    std::vector<std::string> shown;
    // Takes the rows as displayed and does not filter again, so with a frozen screen the file
    // matches what is seen.
    for (const QString& line : model_->stringList())
        shown.push_back(line.toStdString());
    SaveLines(Filtered, shown);
}

void TFormDebug::RememberFilter()
{
    const QString text = ComboBoxFilter->currentText();
    // Compares the whole text with its case, so "Req-" and "req-" are kept as two entries.
    if (ComboBoxFilter->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    ComboBoxFilter->insertItem(0, text);
    ComboBoxFilter->setEditText(text);
}

void TFormDebug::ComboBoxFilterKeyPress() { RememberFilter(); }

void TFormDebug::ComboBoxFilterExit() { RememberFilter(); }

// The list follows at the next tick, or after the freeze ends.
void TFormDebug::ButtonClearFilterClick() { ComboBoxFilter->setEditText(QString()); }

void TFormDebug::Button1Click()
{
    if (pipeTestForm_ != nullptr) {
        pipeTestForm_->show();
        // show() alone may leave an already open window behind others.
        pipeTestForm_->raise();
    }
}

void TFormDebug::Button2Click()
{
    const QString path = AskFileName(false, {});
    if (path.isEmpty())
        return;
    if (!book_.Load(path.toStdString())) {
        ShowFileError(this, path, QStringLiteral("The file could not be read."));
        return;
    }
    // Loaded lines change the book without AddLine, so the flag is set here; otherwise Rebuild
    // would keep the old rows when the filter is the same.
    linesChanged_ = true;
    Rebuild();
}

void TFormDebug::Button3Click()
{
    if (addDebugForm_ != nullptr) {
        addDebugForm_->show();
        addDebugForm_->raise();
    }
}

void TFormDebug::CheckBoxSaveToFileClick()
{
    // The box has already changed when clicked arrives, so an unticked box means the user has just
    // switched saving off.
    if (!CheckBoxSaveToFile->isChecked()) {
        book_.StopAutoSave();
        return;
    }
    const QString path = AskFileName(true, AutoSave);
    if (path.isEmpty()) {
        // Without a file nothing is being saved, so the tick the user has just made is taken back.
        // The same holds when the file cannot be created.
        CheckBoxSaveToFile->setChecked(false);
        return;
    }
    if (std::string reason; !book_.StartAutoSave(path.toStdString(), &reason)) {
        CheckBoxSaveToFile->setChecked(false);
        ShowFileError(this, path, Q(NotCreated).arg(QString::fromStdString(reason)));
        return;
    }
    // Kept for AutoSaveFailed, which may have to name the file many ticks later.
    autoSavePath_ = path;
}

void TFormDebug::AutoSaveFailed(const std::string& reason)
{
    // The book has closed the file already: the ticks that run while the box is open have nothing
    // more to tell.
    CheckBoxSaveToFile->setChecked(false);
    ShowFileError(this, autoSavePath_, Q(AutoSaveStopped).arg(QString::fromStdString(reason)));
}

} // namespace quandrix
