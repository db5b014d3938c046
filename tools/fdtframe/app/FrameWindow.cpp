/*
 * Shows the DTM's functions as menu entries and their controls as tabs, and leaves every call to
 * the DTM to the core. Opening a function gets its control from the core, takes the Qt widget out
 * of it and keeps both in opened_, the list that screenshots, the live list and closing work from.
 * The widget belongs to its control, so it must leave its tab before the core closes the control.
 * Messages of the DTM wait in a queue for the event loop, while error texts and failed steps go
 * straight to the status bar. The destructor still calls the core, which must therefore outlive
 * the window.
 */
#include "tools/fdtframe/app/FrameWindow.h"

#include "implementation/uiframework/frame/IQtControlWindow.h"
#include "platform/ui/Prompt.h"
#include "platform/vcl/AtomicFile.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/fdtframe/app/FrameAppTexts.h"

#include <QApplication>
#include <QBuffer>
#include <QStatusBar>
#include <QComboBox>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <chrono>

namespace fdtframe::app {

namespace {

// The icon of a user message's type; an unknown type is an information.
QMessageBox::Icon messageIcon(const std::string& type)
{
    if (type == "messageExclamation")
        return QMessageBox::Warning;
    if (type == "messageQuestion")
        return QMessageBox::Question;
    if (type == "messageStop")
        return QMessageBox::Critical;
    return QMessageBox::Information;
}

} // namespace

FrameWindow::FrameWindow(FrameAppCore& core, std::filesystem::path project, bool messageBoxes)
    : core_(core), project_(std::move(project)), messageBoxes_(messageBoxes)
{
    setWindowTitle(QStringLiteral("Frame application - Osmarel"));
    QMenu* projectMenu = menuBar()->addMenu(QStringLiteral("&Project"));
    projectMenu->addAction(QStringLiteral("&Save"), this, &FrameWindow::OnSaveProject);
    projectMenu->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    functions_ = menuBar()->addMenu(QStringLiteral("&Functions"));
    tabs_ = new QTabWidget(this);
    tabs_->setTabsClosable(true);
    // The close button only emits this signal and QTabWidget leaves the tab in place, so closeTab
    // has to remove it and release its control.
    QObject::connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { closeTab(index); });
    setCentralWidget(tabs_);
    statusBar()->showMessage(QStringLiteral("Ready"));
    resize(1000, 700);
    // Set last, because messages and errors kept from the DTM's start are handed to the new view:
    // set earlier, an error text could be overwritten by "Ready".
    core_.setMessageView({[this](const UserMessage& message) { showMessage(message); },
                          [this](const std::string& text) { showError(text); }});
}

FrameWindow::~FrameWindow()
{
    // The view's functions capture this window, so they go first: what the DTM reports while its
    // controls close must not reach a window being destroyed.
    core_.setMessageView({});
    // Done before the base class deletes its child widgets, which would otherwise include windows
    // that belong to the controls.
    closeControls();
}

void FrameWindow::setFunctions(const std::vector<FunctionEntry>& functions)
{
    functions_->clear();
    // The hidden functions are kept too, so that openFunction finds the title of one that has no
    // menu entry.
    functionEntries_ = functions;
    for (const FunctionEntry& function : functions) {
        if (function.hidden)
            continue;
        const long id = function.id;
        const std::string name = function.name;
        // The id and name are captured by value since the action outlives the list passed in.
        // Whether the function has a control is asked at the click, not when the menu is filled.
        QAction* action = functions_->addAction(QString::fromStdString(name), this, [this, id, name] {
            if (!core_.controlOf(id).empty())
                openFunction(id);
            else
                core_.invokeFunction(id, name);
        });
        action->setEnabled(function.enabled);
    }
}

bool FrameWindow::openFunction(long functionId, std::string* progId)
{
    const std::string control = core_.controlOf(functionId);
    // Written before the control is opened, so the caller learns the ProgID even when opening
    // fails; it is empty for a function without a control.
    if (progId != nullptr)
        *progId = control;
    // The ProgID stands in as the title when the function is not listed or has no name.
    std::string title = control;
    for (const FunctionEntry& function : functionEntries_)
        if (function.id == functionId && !function.name.empty())
            title = function.name;
    return !control.empty() && openControl(control, functionId, title);
}

// The ProgID is the key, so there is one tab per control. The pointer is valid only until opened_
// changes, as adding or erasing an entry can move the others.
FrameWindow::Opened* FrameWindow::find(const std::string& progId)
{
    for (Opened& opened : opened_)
        if (opened.progId == progId)
            return &opened;
    return nullptr;
}

bool FrameWindow::openControl(const std::string& progId, long functionId, const std::string& title)
{
    // Functions that share a control share its tab, which keeps the title and the function call it
    // was first opened with.
    if (Opened* opened = find(progId)) {
        tabs_->setCurrentWidget(opened->window);
        return true;
    }
    com::ComPtr<IDtmActiveXControl> control = core_.openControl(progId, functionId);
    if (!control)
        return false;
    com::ComPtr<IQtControlWindow> host;
    QWidget* window = nullptr;
    // The core has already opened the control at this point, so one that yields no widget is
    // closed again rather than just dropped.
    if (FAILED(control.as(host)) || FAILED(host->GetControlWindow(&window)) || window == nullptr) {
        core_.closeControl(progId, control);
        return false;
    }
    tabs_->addTab(window, QString::fromStdString(title));
    tabs_->setCurrentWidget(window);
    // The entry's reference keeps the control, and with it the plain window pointer, alive while
    // the tab is open.
    opened_.push_back({progId, control, window});
    return true;
}

bool FrameWindow::screenshot(const std::string& progId, const std::filesystem::path& file, std::string* reason)
{
    Opened* opened = find(progId);
    if (opened == nullptr) {
        if (reason != nullptr)
            *reason = progId + " is not open";
        return false;
    }
    // grab() below pictures the whole frame window, so the wanted control has to be the tab in
    // front.
    tabs_->setCurrentWidget(opened->window);
    QByteArray picture;
    QBuffer buffer(&picture);
    // The picture is encoded in memory first, so a failure here never touches the file.
    if (!buffer.open(QIODevice::WriteOnly) || !grab().save(&buffer, "PNG")) {
        if (reason != nullptr)
            *reason = "the window cannot be made a PNG picture";
        return false;
    }
    // A picture is the user's document: a new one follows the umask.
    return vcl::WriteFileAtomically(file, {picture.constData(), static_cast<std::size_t>(picture.size())}, reason,
                                    vcl::NewFile::Ordinary);
}

namespace {

// Picks an address in one of the live list's address boxes, as the user does.
bool choose(QComboBox* box, int address)
{
    // findText matches the whole text by default: 12 does not pick the entry 126. It returns -1
    // when the address is not offered.
    const int index = box->findText(QString::number(address));
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so a
    // control listening to that signal would miss the change.
    emit box->activated(index);
    return true;
}

// The control's start button: the one whose caption asks to start (a caption from the control's
// texts, or its text key when the control has no texts).
QPushButton* startButton(QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("start"), Qt::CaseInsensitive))
            return button;
    return nullptr;
}

} // namespace

bool FrameWindow::liveList(int first, int last)
{
    const std::string step = "live list " + std::to_string(first) + ".." + std::to_string(last);
    Opened* opened = find(LiveListControl);
    if (opened == nullptr)
        return core_.step(step, false, "the live-list control is not open");
    tabs_->setCurrentWidget(opened->window);
    // The control's parts are found by their types, not by object names. The first combo box found
    // is taken as the first address and the second as the last, so their order in the control
    // matters.
    QTableWidget* list = opened->window->findChild<QTableWidget*>();
    QProgressBar* progress = opened->window->findChild<QProgressBar*>();
    const QList<QComboBox*> boxes = opened->window->findChildren<QComboBox*>();
    QPushButton* start = startButton(opened->window);
    if (list == nullptr || progress == nullptr || boxes.size() < 2 || start == nullptr)
        return core_.step(step, false, "not a live-list control");
    if (!choose(boxes[0], first) || !choose(boxes[1], last))
        return core_.step(step, false, "address not offered");
    // Checked after the addresses are chosen. click() does nothing on a disabled button, and the
    // rows already in the table would then be reported as this scan's result.
    if (!start->isEnabled())
        return core_.step(step, false, "start not enabled");
    // The progress bar must be showing when click() returns, because the wait below ends at once
    // if it is hidden.
    start->click();
    // The control shows its progress while the DTM scans and hides it at the scan's end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LiveListSeconds);
    // isHidden() looks at the bar's own state, so the wait also works when the frame window is not
    // on screen, where isVisible() would be false. Processing events keeps the window and the
    // control running meanwhile.
    while (!progress->isHidden() && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!progress->isHidden())
        return core_.step(step, false, "no end in " + std::to_string(LiveListSeconds) + " s");
    // A row: the station's address, then each value the driver gave with its column's name (values
    // as shown, the blanks that pad them within their quotes left out; blank values left out).
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem* address = list->item(row, 0);
        std::string values;
        for (int column = 1; column < list->columnCount(); ++column) {
            const QTableWidgetItem* header = list->horizontalHeaderItem(column);
            const QTableWidgetItem* cell = list->item(row, column);
            QString text = cell != nullptr ? cell->text() : QString();
            // A value shown as "ABC  " with its quotes becomes "ABC"; one of blanks only becomes a
            // bare pair of quotes and is skipped by the next test.
            text.replace(QRegularExpression(QStringLiteral("\\s+\"$")), QStringLiteral("\""));
            if (QString(text).remove(QLatin1Char('"')).trimmed().isEmpty())
                continue;
            // A colon leads the first value and commas the rest, as in: live list station 5: Name
            // "ABC", Version "2". A station without values is reported by its address alone.
            values += (values.empty() ? ": " : ", ") + (header != nullptr ? header->text().toStdString() + " " : "") +
                      text.toStdString();
        }
        core_.step("live list station " + (address != nullptr ? address->text().toStdString() : "?") + values, true);
    }
    // An empty table still counts as success and is reported with 0 stations.
    return core_.step(step + " (" + std::to_string(list->rowCount()) + " stations)", true);
}

void FrameWindow::releaseControl(Opened& opened)
{
    // The tab gives the window back first: the control owns it and ends it with its release.
    const int index = tabs_->indexOf(opened.window);
    if (index >= 0)
        tabs_->removeTab(index);
    // removeTab neither deletes the page nor clears its parent, so without this the tab widget
    // would still own the window and delete it as well.
    if (opened.window != nullptr)
        opened.window->setParent(nullptr);
    core_.closeControl(opened.progId, opened.control);
}

void FrameWindow::closeControls()
{
    for (Opened& opened : opened_)
        releaseControl(opened);
    opened_.clear();
}

void FrameWindow::closeTab(int index)
{
    // An index out of range gives a null widget, which matches no entry.
    QWidget* window = tabs_->widget(index);
    const auto it = std::find_if(opened_.begin(), opened_.end(),
                                 [window](const Opened& opened) { return opened.window == window; });
    if (it == opened_.end())
        return;
    // The copy holds the control while it is released, and the entry is gone from opened_ before
    // any code of the control runs.
    Opened closing = *it;
    opened_.erase(it);
    releaseControl(closing);
}

void FrameWindow::showStep(const std::string& line)
{
    const std::size_t failed = line.find(": failed");
    if (failed == std::string::npos)
        return;
    // The 8 skips ": failed", so "save: failed (disk full)" is shown as "Failed: save (disk
    // full)".
    showInStatusBar(QStringLiteral("Failed: ") + QString::fromStdString(line.substr(0, failed)) +
                    QString::fromStdString(line.substr(failed + 8)));
}

void FrameWindow::showError(const std::string& text)
{
    showInStatusBar(QString::fromStdString(text));
}

void FrameWindow::showInStatusBar(const QString& text)
{
    statusBar()->setStyleSheet(QStringLiteral("color: #b00000;"));
    statusBar()->showMessage(text);
}

void FrameWindow::showMessage(const UserMessage& message)
{
    if (!messageBoxes_)
        return;
    waitingMessages_.push_back(message);
    // Each message queues a call; the first to run shows all that wait, and later ones find the
    // queue empty. Qt drops calls still pending when the window is destroyed.
    QMetaObject::invokeMethod(this, &FrameWindow::showWaitingMessages, Qt::QueuedConnection);
}

void FrameWindow::showWaitingMessages()
{
    // The open box's event loop runs the calls queued meanwhile: they leave their messages to this
    // loop, so one box is open at a time.
    if (showingMessages_)
        return;
    showingMessages_ = true;
    while (!waitingMessages_.empty()) {
        // Copied and removed before the box opens, since more messages can join the queue while it
        // is open; the loop then shows those too.
        const UserMessage message = waitingMessages_.front();
        waitingMessages_.pop_front();
        ui::ShowMessageBox(this, messageIcon(message.type), QString::fromStdString(message.title),
                           QString::fromStdString(message.text), QMessageBox::Ok, QString::fromUtf8(MessageBoxName));
    }
    showingMessages_ = false;
}

QString FrameWindow::statusText() const { return statusBar()->currentMessage(); }

QStringList FrameWindow::tabTitles() const
{
    QStringList titles;
    for (int i = 0; i < tabs_->count(); ++i)
        titles << tabs_->tabText(i);
    return titles;
}

void FrameWindow::OnSaveProject()
{
    // Without a project path the menu entry does nothing. The result is not needed here, as the
    // core reports the step itself.
    if (!project_.empty())
        core_.saveProject(project_);
}

} // namespace fdtframe::app
