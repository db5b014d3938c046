/*
 * Runs the window that searches the network for devices, lists them and sends them commands, and
 * that can also act as a picker returning the chosen addresses. A search goes out through client_;
 * Timer1 drains the replies into devices_, and refreshRows brings them to the list. The model
 * reads devices_ directly, so a change there is followed by refreshRows. Commands return a code,
 * with any explanation in lastProblem_, and showCommandResult turns both into a message.
 * selectionMode_ decides whether double-click, Escape and closing behave as in a picker or as in a
 * plain tool window.
 */
#include "discovery/forms/TMainForm_Discovery.h"

#include "discovery/core/Versioncontrol.h"
#include "discovery/forms/DeviceTableModel.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "discovery/forms/TAboutForm_Discovery.h"
#include "discovery/forms/TChangeIpForm_Discovery.h"
#include "discovery/forms/TChangeNameForm_Discovery.h"
#include "discovery/forms/TFormLocalIpInfo.h"
#include "monitor/translator/Translator.h"
#include "platform/net/Ipv4Text.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <vector>

namespace discovery {

namespace {

// Uses the ledger that came with the network, or the one from ChangeRequestLedger::Process() when
// there is none. It is a free function because devices_ needs the result in the constructor's
// initialiser list, before the body runs.
ChangeRequestLedger& ledgerOf(const TMainForm_Discovery::Network& network)
{
    return network.client.ledger ? *network.client.ledger : ChangeRequestLedger::Process();
}

std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }

} // namespace

// The order of the steps matters: the controls must exist before TranslateDiscoveryForm goes over
// them, and the translator must be installed before that call. devices_ is ready even earlier, as
// the model made in buildControls refers to it.
TMainForm_Discovery::TMainForm_Discovery(DiscoveryBuild build, QWidget* owner, Network network)
    : QDialog(owner), build_(build), devices_(ledgerOf(network))
{
    setObjectName(QStringLiteral("MainForm_Discovery"));
    buildControls();
    translator_ = std::make_unique<monitor::Translator>();
    SetDiscoveryTranslator(translator_.get());
    TranslateDiscoveryForm(this);

    // Made before the client, which is given a reference to it. Without adapters from the caller,
    // LocalIpInfo is built with its own defaults.
    localInfo_ = network.adapters ? std::make_unique<LocalIpInfo>(*network.adapters) : std::make_unique<LocalIpInfo>();
    client_ = std::make_unique<DiscoveryClient>(*localInfo_, network.client);

    // Both version tables need at least three entries, as the title is formatted from the first
    // three. The finished title is kept because the About box is given it too.
    const unsigned* version = build_ == DiscoveryBuild::Library ? texts::kLibraryVersion : texts::kToolVersion;
    title_ = QString::asprintf(texts::kTitleFormat, texts::kToolName, version[0], version[1], version[2]);
    setWindowTitle(title_);
}

TMainForm_Discovery::~TMainForm_Discovery()
{
    // No tick may come any more once the list and the devices start to go.
    Timer1->stop();
    ProgressBarTimer->stop();
    // The list's model reads devices_, which goes before the base class hides and deletes the list.
    ListViewDevices->setModel(nullptr);
    // The translator is shared outside this window and would point to a destroyed object once
    // translator_ goes. It is cleared only if it is still ours, because another window may have
    // installed its own in the meantime.
    if (DiscoveryTranslator() == translator_.get())
        SetDiscoveryTranslator(nullptr);
}

// Adds one command to a menu and connects it to the slot. A null hint leaves the status and tool
// tips unset, and an empty key sequence means no short-cut. This name hides QWidget's addAction,
// so the inherited one has to be called with its class name.
QAction* TMainForm_Discovery::addAction(QMenu* menu, const char* caption, const char* hint, QKeySequence shortcut,
    void (TMainForm_Discovery::*slot)())
{
    QAction* action = menu->addAction(Tr(caption));
    if (hint) {
        action->setStatusTip(Tr(hint));
        action->setToolTip(Tr(hint));
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        QDialog::addAction(action); // the short-cut works while the window has the focus
    }
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Builds all controls once, from the constructor. It connects the signals and starts Timer1 as
// well, but none of the timer handlers can run before control returns to the event loop.
void TMainForm_Discovery::buildControls()
{
    setMinimumWidth(texts::kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    QMenu* file = MainMenu1->addMenu(Tr(texts::kMenuFile));
    addAction(file, texts::kClear, nullptr, {}, &TMainForm_Discovery::Clear1Click);
    addAction(file, texts::kExit, nullptr, {}, &TMainForm_Discovery::Exit1Click);
    QMenu* action = MainMenu1->addMenu(Tr(texts::kMenuAction));
    // One row describes a command for the menu, the tool bar and the popup menu together, so the
    // three cannot drift apart in order, hint or slot.
    struct Command {
        const char* menu;
        const char* tool;
        const char* hint;
        Qt::Key key;
        void (TMainForm_Discovery::*slot)();
    };
    // The position of a row counts: the separators further down are placed after index 0 and index
    // 2. A command inserted before them moves the separators to other neighbours.
    const Command commands[] = {
        { texts::kSearch, texts::kToolSearch, texts::kHintSearch, Qt::Key_F5, &TMainForm_Discovery::Refresh1Click },
        { texts::kChangeIp, texts::kToolChangeIp, texts::kHintChangeIp, Qt::Key_F10, &TMainForm_Discovery::ChangeIPAddress1Click },
        { texts::kChangeName, texts::kToolChangeName, texts::kHintChangeName, Qt::Key_F11, &TMainForm_Discovery::Changedevicename1Click },
        { texts::kBrowse, texts::kToolBrowse, texts::kHintBrowse, Qt::Key_F3, &TMainForm_Discovery::Browsetodeviceiwthwebbrowser1Click },
        { texts::kFlashLed, texts::kToolIdentify, texts::kHintFlashLed, Qt::Key_F4, &TMainForm_Discovery::FlashLEDonDeviceClick },
    };
    for (const Command& command : commands)
        addAction(action, command.menu, command.hint, QKeySequence(command.key), command.slot);
    QMenu* help = MainMenu1->addMenu(Tr(texts::kMenuHelp));
    addAction(help, texts::kLocalIpInformation, nullptr, {}, &TMainForm_Discovery::LocalIPinformation1Click);
    addAction(help, texts::kAbout, nullptr, {}, &TMainForm_Discovery::About1Click);

    // Tool bar and popup menu: separators after Search and after Change name (popup: after the
    // first and the third).
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The tool bar and the popup get actions of their own without short-cuts. The keys belong to
    // the menu's actions alone, because Qt treats a key claimed by two active actions as ambiguous
    // and triggers neither.
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        QAction* tool = ToolBar1->addAction(Tr(commands[i].tool));
        tool->setToolTip(Tr(commands[i].hint));
        connect(tool, &QAction::triggered, this, commands[i].slot);
        QAction* popup = PopupMenu1->addAction(Tr(commands[i].menu));
        popup->setStatusTip(Tr(commands[i].hint));
        connect(popup, &QAction::triggered, this, commands[i].slot);
        if (i == 0 || i == 2) {
            ToolBar1->addSeparator();
            PopupMenu1->addSeparator();
        }
    }
    layout->addWidget(ToolBar1);

    ListViewDevices = new QTreeView(this);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setRootIsDecorated(false);
    ListViewDevices->setItemsExpandable(false);
    ListViewDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes the view emit customContextMenuRequested, on which the popup menu depends.
    ListViewDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    model_ = new DeviceTableModel(devices_, this);
    ListViewDevices->setModel(model_);
    std::vector<ui::ColumnTexts> columns;
    for (const texts::Column& column : texts::kDeviceColumns) {
        // A column without a positive width in the table falls back to the header's default size:
        // 120 stays 120, while 0 becomes the default.
        const int least = column.width > 0 ? column.width : ListViewDevices->header()->defaultSectionSize();
        columns.push_back({ least, { QString::fromUtf8(column.sample) } });
    }
    ui::FitColumnsToTexts(*ListViewDevices, *ListViewDevices->header(), columns);
    // Key presses on the list go to the list and not to this window, so Ctrl+A has to be caught by
    // eventFilter.
    ListViewDevices->installEventFilter(this);
    connect(ListViewDevices, &QTreeView::doubleClicked, this, &TMainForm_Discovery::ListViewDevicesDblClick);
    // A scrolling view reports the position relative to its viewport, so it is mapped from there;
    // mapping from the view itself would be off by the height of the header.
    connect(ListViewDevices, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenu1->popup(ListViewDevices->viewport()->mapToGlobal(at)); });
    layout->addWidget(ListViewDevices, 1);

    PanelModalResult = new QWidget(this);
    PanelModalResult->setObjectName(QStringLiteral("PanelModalResult"));
    auto* panel = new QHBoxLayout(PanelModalResult);
    panel->addStretch(1);
    ButtonOk = new QPushButton(Tr(texts::kOk), PanelModalResult);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(Tr(texts::kCancel), PanelModalResult);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* button : { ButtonOk, ButtonCancel }) {
        // Otherwise Enter in the list would press OK, as a dialog looks for an auto-default button
        // when it gets that key.
        button->setAutoDefault(false);
        panel->addWidget(button);
    }
    connect(ButtonOk, &QPushButton::clicked, this, &TMainForm_Discovery::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TMainForm_Discovery::ButtonCancelClick);
    // Stays hidden for the plain tool; ShowSelectionPanel brings it up for the picker.
    PanelModalResult->hide();
    layout->addWidget(PanelModalResult);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(Tr(texts::kStatusDone), StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(texts::kStatusPanel0Width);
    // The progress bar lies over panel 0 while a search runs.
    ProgressBarScan = new QProgressBar(StatusBar1);
    ProgressBarScan->setObjectName(QStringLiteral("ProgressBarScan"));
    // The same width as the label it takes turns with, so the panel to the right does not move
    // when they swap.
    ProgressBarScan->setFixedWidth(texts::kStatusPanel0Width);
    ProgressBarScan->setTextVisible(false);
    ProgressBarScan->hide();
    StatusPanel1 = new QLabel(Tr(texts::kStatusHint), StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(texts::kStatusPanel1Width);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(ProgressBarScan);
    StatusBar1->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusBar1);

    ProgressBarTimer = new QTimer(this);
    ProgressBarTimer->setObjectName(QStringLiteral("ProgressBarTimer"));
    ProgressBarTimer->setInterval(texts::kProgressInterval);
    connect(ProgressBarTimer, &QTimer::timeout, this, &TMainForm_Discovery::ProgressBarTimerTimer);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(texts::kDrainInterval);
    connect(Timer1, &QTimer::timeout, this, &TMainForm_Discovery::Timer1Timer);
    // Runs for the whole life of the window, not just during a search, so late replies and answers
    // to commands are taken too. client_ is not set yet here, but the first tick comes after the
    // constructor has finished.
    Timer1->start();
}

// Switches between picker and tool. A choice left from an earlier round is dropped in either
// direction.
void TMainForm_Discovery::ShowSelectionPanel(bool on)
{
    selectionMode_ = on;
    selectedDevices_.clear();
    PanelModalResult->setVisible(on);
}

void TMainForm_Discovery::SetMultiSelect(bool several)
{
    ListViewDevices->setSelectionMode(several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// The kind is kept twice, here for the result built by finishSelection and in the model for the
// list. Setting both in one place keeps them equal.
void TMainForm_Discovery::SetPortKind(int kind)
{
    portKind_ = kind;
    model_->SetPortKind(kind);
}

int TMainForm_Discovery::SendToAll(const std::string& datagram)
{
    return client_->SendToAll(datagram);
}

int TMainForm_Discovery::SendSearch()
{
    return client_->SendSearch();
}

// The selection model gives the rows in no promised order. Sorting makes the picker return the
// devices in list order and makes the first entry the topmost selected row.
std::vector<int> TMainForm_Discovery::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : ListViewDevices->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns the topmost selected device, or null when there is none. The pointer leads into the rows
// of devices_ and must not be used after they change, so callers that open a dialog copy the
// device or the needed values first.
const DiscoveredDevice* TMainForm_Discovery::selectedDevice() const
{
    const std::vector<int> rows = selectedRows();
    // The view can still show more rows than devices_ holds, between a change there and the next
    // refresh of the model.
    if (rows.empty() || rows.front() >= static_cast<int>(devices_.Rows().size()))
        return nullptr;
    return &devices_.Rows()[static_cast<std::size_t>(rows.front())];
}

void TMainForm_Discovery::SelectRows(const std::vector<int>& rows)
{
    // The rows below are added with Select, which keeps what is already selected, so the old
    // selection has to go first.
    ListViewDevices->clearSelection();
    for (const int row : rows)
        ListViewDevices->selectionModel()->select(model_->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Returns -1 when no device is selected and -3 when the device is too old for the command;
// otherwise the client's own code. lastProblem_ is emptied at the start, so a text from an earlier
// command cannot appear with this result. The two methods below keep the same rules.
int TMainForm_Discovery::SendFlashLed()
{
    lastProblem_.clear();
    const DiscoveredDevice* device = selectedDevice();
    if (!device)
        return -1;
    if (CheckFeatureVersion(kFeatureFlashLed, *device) < 0) {
        lastProblem_ = TrFormat(texts::kTooOld, MinimumVersionText(kFeatureFlashLed, *device)).toStdString();
        return -3;
    }
    return client_->SendFlashLed(device->Mac, &lastProblem_);
}

// Asks for the new settings and sends them, either as a switch to DHCP or as fixed values. Besides
// the codes of SendFlashLed it returns 1 when the user cancels the dialog.
int TMainForm_Discovery::ChangeIpSettings()
{
    lastProblem_.clear();
    const DiscoveredDevice* selected = selectedDevice();
    if (!selected)
        return -1;
    // A copy: replies taken while the dialog is open may re-sort the rows.
    const DiscoveredDevice device = *selected;
    std::string password, ip, netmask, gateway;
    bool dhcp = false;
    {
        TChangeIpForm_Discovery dialog(this, *localInfo_, device);
        dialog.SetProber(prober_);
        if (ui::Prompt(dialog) != QDialog::Accepted)
            return 1;
        password = text(dialog.EditPassword);
        ip = text(dialog.EditIp);
        netmask = text(dialog.EditNetmask);
        gateway = text(dialog.EditGateway);
        dhcp = dialog.CheckBoxDHCP->isChecked();
    }
    // With DHCP ticked, the address, netmask and gateway typed in are not sent. The version is
    // checked only now because fixed settings do not need this feature, and the choice is not
    // known before the dialog closes.
    if (dhcp) {
        if (CheckFeatureVersion(kFeatureDhcp, device) < 0) {
            lastProblem_ = TrFormat(texts::kTooOld, MinimumVersionText(kFeatureDhcp, device)).toStdString();
            return -3;
        }
        return client_->ChangeToDhcp(password, device.Mac, &lastProblem_);
    }
    return client_->ChangeIpSettings(password, device.Mac, ip, netmask, gateway, &lastProblem_);
}

int TMainForm_Discovery::ChangeDeviceName()
{
    lastProblem_.clear();
    const DiscoveredDevice* selected = selectedDevice();
    if (!selected)
        return -1;
    // Copied for the same reason as in ChangeIpSettings: the dialog lets Timer1 go on changing the
    // rows.
    const DiscoveredDevice device = *selected;
    // Every use of this command needs the feature, so a device that is too old is refused before
    // the user types anything.
    if (CheckFeatureVersion(kFeatureNameChange, device) < 0) {
        lastProblem_ = TrFormat(texts::kTooOld, MinimumVersionText(kFeatureNameChange, device)).toStdString();
        return -3;
    }
    std::string password, name;
    {
        TChangeNameForm_Discovery dialog(this, device);
        if (ui::Prompt(dialog) != QDialog::Accepted)
            return 1;
        password = text(dialog.EditPassword);
        name = text(dialog.EditDeviceName);
    }
    return client_->ChangeDeviceName(password, device.Mac, name, &lastProblem_);
}

// Turns the code of a command into a message box. Only -3 and kSendInvalidInput show the problem
// text; the other two messages are fixed.
void TMainForm_Discovery::showCommandResult(int code, const std::string& problem)
{
    // The client's codes share this switch with the window's own -1 and -3. They must all differ,
    // or the duplicate case labels do not compile.
    switch (code) {
    case kSendFailed:
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kNoUdp));
        return;
    case -3:
    case kSendInvalidInput:
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), QString::fromStdString(problem));
        return;
    case -1:
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kSelectStation));
        return;
    // A cancelled dialog, code 1, ends here and shows nothing.
    default:
        return;
    }
}

void TMainForm_Discovery::FlashLEDonDeviceClick()
{
    const int code = SendFlashLed();
    showCommandResult(code, lastProblem_);
}

void TMainForm_Discovery::ChangeIPAddress1Click()
{
    const int code = ChangeIpSettings();
    showCommandResult(code, lastProblem_);
}

void TMainForm_Discovery::Changedevicename1Click()
{
    const int code = ChangeDeviceName();
    showCommandResult(code, lastProblem_);
}

// Starts a new search from an empty list. The list and the count are reset before sending, so they
// are empty even if the send fails; in that case the progress bar is not started.
void TMainForm_Discovery::Refresh1Click()
{
    devices_.Clear();
    refreshRows();
    StatusPanel1->setText(TrFormat(texts::kDevicesFound, 0u));
    if (SendSearch() != kSendOk) {
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kNoUdp));
        return;
    }
    ProgressBarScan->setValue(0);
    // The maximum is the number of timer ticks in a search. A duration of 3000 ms with a tick
    // every 100 ms would give 30; a remainder is cut off.
    ProgressBarScan->setMaximum(texts::kSearchDurationMs / static_cast<int>(texts::kProgressInterval.count()));
    ProgressBarTimer->start();
}

// The bar only measures time and knows nothing of the replies; when it ends, Timer1 goes on taking
// them. With a maximum of 30, the first tick swaps the bar in and sets 1, the thirtieth sets 30,
// and the thirty-first brings the label back and stops the timer.
void TMainForm_Discovery::ProgressBarTimerTimer()
{
    if (ProgressBarScan->value() < ProgressBarScan->maximum()) {
        StatusPanel0->hide();
        ProgressBarScan->show();
        ProgressBarScan->setValue(ProgressBarScan->value() + 1);
        return;
    }
    ProgressBarScan->hide();
    StatusPanel0->show();
    ProgressBarScan->setValue(0);
    ProgressBarTimer->stop();
}

// Takes one datagram handed in directly and treats it as Timer1Timer treats those from the client,
// then returns the outcome's code.
int TMainForm_Discovery::HandleReply(std::string_view datagram)
{
    const ReplyOutcome outcome = devices_.HandleReply(datagram);
    refreshRows();
    if (outcome.kind == ReplyKind::Discover && outcome.code >= 0)
        StatusPanel1->setText(QString::fromStdString(devices_.StatusText()));
    // The box waits for the user, so the list and the status line are brought up to date before
    // it. A hidden window shows no box.
    if (outcome.notify && isVisible())
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleResponse), QString::fromStdString(outcome.notification));
    return outcome.code;
}

void TMainForm_Discovery::Timer1Timer()
{
    // A message box shown for a reply runs its own event loop, in which this timer goes on firing;
    // the replies that arrive meanwhile wait for the next round.
    if (draining_)
        return;
    draining_ = true;
    std::vector<ReplyOutcome> outcomes;
    client_->Drain(devices_, &outcomes);
    // Most ticks may bring nothing; skipping the refresh then leaves the list and its selection
    // untouched.
    if (!outcomes.empty())
        refreshRows();
    // The status line is done for all outcomes before the first box opens. In a single loop it
    // would stay behind until the user had closed each box.
    for (const ReplyOutcome& outcome : outcomes) {
        if (outcome.kind == ReplyKind::Discover && outcome.code >= 0)
            StatusPanel1->setText(QString::fromStdString(devices_.StatusText()));
    }
    for (const ReplyOutcome& outcome : outcomes) {
        if (outcome.notify && isVisible())
            ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleResponse), QString::fromStdString(outcome.notification));
    }
    // Cleared only after the last box is closed, which lets the next tick drain what has arrived
    // since.
    draining_ = false;
}

void TMainForm_Discovery::refreshRows()
{
    // The rows are read again; the selection follows its devices to their new places.
    std::vector<DiscoveredDevice> selected;
    for (const int row : selectedRows()) {
        // After a Clear the view still has its old rows selected while devices_ is already empty.
        // Such rows are skipped, so nothing stays selected.
        if (row < static_cast<int>(devices_.Rows().size()))
            selected.push_back(devices_.Rows()[static_cast<std::size_t>(row)]);
    }
    model_->Refresh();
    std::vector<int> rows;
    for (int row = 0; row < static_cast<int>(devices_.Rows().size()); ++row) {
        for (const DiscoveredDevice& device : selected) {
            if (devices_.Rows()[static_cast<std::size_t>(row)].SameDeviceAs(device))
                rows.push_back(row);
        }
    }
    SelectRows(rows);
}

// Opens the selected device's page in the browser after three checks: a device is selected, its
// address parses, and the user agrees if it lies outside the local ranges.
void TMainForm_Discovery::Browsetodeviceiwthwebbrowser1Click()
{
    const DiscoveredDevice* device = selectedDevice();
    if (!device) {
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kSelectStation));
        return;
    }
    // The address comes from an unauthenticated datagram: only a dotted IPv4 address becomes the host
    // of the page, and the page goes to the desktop's URL opener, never through a shell.
    const auto address = net::parseDottedQuad(device->IpAddress);
    if (!address) {
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kNoValidAddress));
        return;
    }
    // Read before the question below. While that box is open Timer1 can change the rows, so device
    // must not be used after it; address and port are copies.
    const std::uint16_t port = device->HttpPort;
    // The second half runs only for a device out of range, so a device in range opens without a
    // question.
    if (!localInfo_->IsInLocalRange(device->IpAddress, device->Netmask)
        && !ui::AskYesNo(this, QMessageBox::Warning, Tr(texts::kTitleWarning), Tr(texts::kNotInRange)))
        return;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host is written anew from the parsed number, not taken from the received text.
    url.setHost(QString::fromStdString(net::formatDottedQuad(*address)));
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    OpenWebPage(this, url);
}

void TMainForm_Discovery::LocalIPinformation1Click()
{
    TFormLocalIpInfo dialog(this, *localInfo_);
    ui::Prompt(dialog);
}

void TMainForm_Discovery::About1Click()
{
    TAboutForm_Discovery dialog(this, title_);
    ui::Prompt(dialog);
}

void TMainForm_Discovery::Clear1Click()
{
    devices_.Clear();
    refreshRows();
}

void TMainForm_Discovery::Exit1Click()
{
    // The tool ends with its window; the library's picker closes as cancelled and leaves its host
    // program running.
    if (selectionMode_)
        ButtonCancelClick();
    else
        QDialog::reject();
}

// In the picker a double-click counts as OK; in the tool it does nothing.
void TMainForm_Discovery::ListViewDevicesDblClick()
{
    if (selectionMode_)
        finishSelection();
}

void TMainForm_Discovery::ButtonOkClick()
{
    if (selectionMode_)
        finishSelection();
}

// Turns the selected rows into the picker's result and closes the dialog as accepted. With nothing
// selected it shows a message and stays open. It only appends to selectedDevices_, which FormShow
// emptied when the window appeared.
void TMainForm_Discovery::finishSelection()
{
    const std::vector<int> rows = selectedRows();
    for (const int row : rows) {
        if (row >= static_cast<int>(devices_.Rows().size()))
            continue;
        const DiscoveredDevice& device = devices_.Rows()[static_cast<std::size_t>(row)];
        // The braces set the whole struct to zero, which also supplies the terminator for the text
        // copied below.
        ZanDrolixAddressInfo info {};
        // At most one character less than the buffer is copied, so the last byte stays zero. With
        // a size of 16, a text of 20 characters would be cut to 15.
        const std::size_t length = std::min(device.IpAddress.size(), kAddressInfoTextSize - 1);
        std::copy_n(device.IpAddress.data(), length, info.Address);
        info.Port = PortOfKind(device, portKind_);
        selectedDevices_.push_back(info);
    }
    if (rows.empty()) {
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kSelectStation));
        return;
    }
    done(QDialog::Accepted);
}

void TMainForm_Discovery::ButtonCancelClick()
{
    if (!selectionMode_)
        return;
    selectedDevices_.clear();
    // Must be done() and not reject(): in the picker reject() calls this method, and the two would
    // call each other without end.
    done(QDialog::Rejected);
}

void TMainForm_Discovery::reject()
{
    // The close box (and Escape) of the picker count as Cancel; the tool's window simply closes.
    if (selectionMode_)
        ButtonCancelClick();
    else
        QDialog::reject();
}

// Each showing starts afresh, without devices or a choice from the time before. The list fills
// again as replies come in.
void TMainForm_Discovery::FormShow()
{
    selectedDevices_.clear();
    devices_.Clear();
    refreshRows();
}

void TMainForm_Discovery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. It must not empty the list, so only a show made by the program counts.
    if (!event->spontaneous()) {
        FormShow();
        ui::WidenForColumns(*this, *ListViewDevices, *ListViewDevices->header());
    }
}

void TMainForm_Discovery::keyPressEvent(QKeyEvent* event)
{
    // Escape must not close the tool's main window.
    if (event->key() == Qt::Key_Escape && !selectionMode_) {
        // Accepting the event ends it here; otherwise it would go on to the parent. In the picker
        // Escape takes the normal way through QDialog, which calls reject() and so cancels.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMainForm_Discovery::eventFilter(QObject* watched, QEvent* event)
{
    // ListViewDevicesKeyDown: in the library, Ctrl+A selects every row while several may be picked;
    // the tool's list has no such key.
    if (watched == ListViewDevices && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+A passes on to the list as usual.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            if (build_ == DiscoveryBuild::Library && ListViewDevices->selectionMode() == QAbstractItemView::ExtendedSelection)
                ListViewDevices->selectAll();
            // The key is swallowed even when nothing was selected, because the view's own
            // select-all would otherwise still run in the tool's list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace discovery
