/*
 * Runs the discovery window with three timers: one sends the search requests, one moves the
 * progress bar and one takes replies from the sockets. Replies update list_, then React redraws
 * the table and shows notifications. A table row and the entry of list_.Rows() with the same index
 * belong together, so a change to the list must be followed by RebuildRows before a selection is
 * used. The device commands start from the selected record, check their input and open the sockets
 * only when there is something to send.
 */
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"

#include "discovery/core/DiscoveryClient.h"
#include "discovery/core/DiscoveryRequests.h"
#include "discovery/core/LocalIpInfo.h"
#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/discoveryforms/DiscoveryFormTexts.h"
#include "moduleupdater/discoveryforms/SoftwareRevision.h"
#include "moduleupdater/discoveryforms/TAboutForm_Discovery.h"
#include "moduleupdater/discoveryforms/TChangeIpForm_Discovery.h"
#include "platform/net/Ipv4Text.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace moduleupdater {

using ui::Q;

namespace {

using namespace discoverytexts;

// One unit is one tick of Timer2. The division rounds down: 2025 / 100 = 20.
int BarMaximum()
{
    return (SearchRequests * SearchIntervalMs + BarTailMs) / BarIntervalMs;
}

} // namespace

TMainForm_Discovery::TMainForm_Discovery(QWidget* parent)
    : TMainForm_Discovery(Options(), parent)
{
}

// Builds the widgets and connects them, but starts no timer and creates no client; a search or a
// device command does that later.
TMainForm_Discovery::TMainForm_Discovery(Options options, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , options_(options)
{
    setObjectName(QStringLiteral("MainForm_Discovery"));
    // Set before any reply is handled, because the list itself supplies the finished notification
    // text.
    list_.SetIpChangeNotificationFormat(IpChangeNotification);
    setWindowTitle(QString::fromStdString(Formatted(TitleFormat, TitleName, TitleMajor, TitleMinor, TitleBuild, TitleProtocol)));

    // Makes one command owned by the window. Without a hint Qt derives the tooltip from the text,
    // and an empty key sequence means no shortcut.
    auto action = [this](std::string_view text, std::string_view hint, const char* name, QKeySequence key,
                      void (TMainForm_Discovery::*slot)()) {
        auto* item = new QAction(Q(text), this);
        item->setObjectName(QString::fromLatin1(name));
        if (!hint.empty())
            item->setToolTip(Q(hint));
        item->setShortcut(key);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    Search1 = action(Search, HintSearch, "Search1", QKeySequence(Qt::Key_F5), &TMainForm_Discovery::Search1Click);
    ChangeIPAddress1 = action(ChangeIp, HintChangeIp, "ChangeIPAddress1", QKeySequence(Qt::Key_F2), &TMainForm_Discovery::ChangeIPAddress1Click);
    Startwebbrowser1 = action(StartBrowser, HintBrowse, "Startwebbrowser1", QKeySequence(Qt::Key_F3), &TMainForm_Discovery::Startwebbrowser1Click);
    FlashLED1 = action(FlashLed, HintFlashLed, "FlashLED1", QKeySequence(Qt::Key_F4), &TMainForm_Discovery::FlashLED1Click);
    QAction* exit = action(MenuExit, {}, "Exit1", {}, &TMainForm_Discovery::Exit1Click);
    QAction* about = action(About, {}, "About1", {}, &TMainForm_Discovery::About1Click);

    auto* menus = new QMenuBar(this);
    menus->addMenu(Q(MenuFile))->addAction(exit);
    QMenu* actions = menus->addMenu(Q(MenuAction));
    actions->addActions({Search1, ChangeIPAddress1, Startwebbrowser1, FlashLED1});
    menus->addMenu(Q(MenuHelp))->addAction(about);

    ToolBar1 = new QToolBar(this);
    ToolBar1->addAction(Search1);
    ToolBar1->addSeparator();
    // These buttons carry shorter texts than the menu, so they are separate actions that trigger
    // the menu's one. They get no shortcut, as a second use of the same key would be ambiguous.
    // The tooltip is copied once; later changes to the source do not reach the button.
    auto toolButton = [this](QAction* source, std::string_view text) {
        QAction* copy = ToolBar1->addAction(Q(text));
        copy->setToolTip(source->toolTip());
        connect(copy, &QAction::triggered, source, &QAction::trigger);
    };
    toolButton(ChangeIPAddress1, ToolChangeIp);
    toolButton(Startwebbrowser1, ToolBrowse);
    toolButton(FlashLED1, FlashLed);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList titles;
    for (std::string_view column : Columns)
        titles << Q(column);
    ListView1->setHeaderLabels(titles);
    // The 7 must match the entries of Columns and ColumnWidths; a larger number would read past
    // the end of the widths.
    for (int column = 0; column < 7; ++column)
        ListView1->setColumnWidth(column, ColumnWidths[column]);
    // With this policy Qt builds the context menu from the actions added to the widget, in the
    // order they are added.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    ListView1->addActions({Search1, separator, ChangeIPAddress1, Startwebbrowser1, FlashLED1});

    auto* statusBar = new QStatusBar(this);
    StatusPanel0 = new QLabel(Q(StatusDone), statusBar);
    StatusPanel0->setMinimumWidth(100);
    StatusPanel1 = new QLabel(Q(StatusRefresh), statusBar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar->addWidget(StatusPanel0);
    statusBar->addWidget(StatusPanel1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    PanelModalResult = new QWidget(this);
    Button1 = new QPushButton(Q(Ok), PanelModalResult);
    Button2 = new QPushButton(Q(Cancel), PanelModalResult);
    auto* panel = new QHBoxLayout(PanelModalResult);
    panel->addStretch();
    panel->addWidget(Button1);
    panel->addWidget(Button2);
    PanelModalResult->hide();

    auto* layout = new QVBoxLayout(this);
    // A QDialog has no place of its own for a menu bar, so the layout keeps it above the other
    // widgets.
    layout->setMenuBar(menus);
    layout->addWidget(ToolBar1);
    layout->addWidget(ListView1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1);
    bottom->addWidget(PanelModalResult, 1);
    layout->addLayout(bottom);
    layout->addWidget(statusBar);
    resize(780, 360);

    Timer1 = new QTimer(this);
    Timer1->setInterval(SearchIntervalMs);
    Timer2 = new QTimer(this);
    Timer2->setInterval(BarIntervalMs);
    // Started by EnsureClient and not stopped afterwards, so replies are still taken in when the
    // bar has run out.
    ReceiveTimer = new QTimer(this);
    ReceiveTimer->setInterval(ReceiveIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TMainForm_Discovery::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TMainForm_Discovery::Timer2Timer);
    connect(ReceiveTimer, &QTimer::timeout, this, &TMainForm_Discovery::IdUDPServer1UDPRead);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TMainForm_Discovery::ListView1DblClick);
    connect(Button1, &QPushButton::clicked, this, &TMainForm_Discovery::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TMainForm_Discovery::Button2Click);
}

// Defined here because the header only declares DiscoveryClient and LocalIpInfo, and unique_ptr
// needs the complete types to delete them. client_ is declared after adapters_ and is therefore
// destroyed first, while the adapters it was built from still exist.
TMainForm_Discovery::~TMainForm_Discovery() = default;

// Switches the OK and Cancel panel together with the mode that AcceptSelection and Button2Click
// test, and drops an earlier choice.
void TMainForm_Discovery::ShowSelectionPanel(bool selection)
{
    selectionMode_ = selection;
    selectedAddress_.clear();
    PanelModalResult->setVisible(selection);
}

// A window that is shown again starts without the address picked last time, so closing it without
// a choice leaves SelectedAddress empty.
void TMainForm_Discovery::showEvent(QShowEvent* event)
{
    selectedAddress_.clear();
    QDialog::showEvent(event);
}

// Creates the client on first use and keeps it for later requests. The adapters come first because
// the client is constructed from them. The result is false when no socket is open, and callers
// then skip the sending.
bool TMainForm_Discovery::EnsureClient()
{
    if (client_ == nullptr) {
        adapters_ = std::make_unique<discovery::LocalIpInfo>();
        discovery::DiscoveryClient::Options options;
        options.port = options_.port;
        options.target = options_.target;
        client_ = std::make_unique<discovery::DiscoveryClient>(*adapters_, options);
        ReceiveTimer->start();
    }
    return client_->SocketCount() > 0;
}

void TMainForm_Discovery::ShowMessage(std::string_view caption, const std::string& text)
{
    ui::ShowMessageBox(this, QMessageBox::NoIcon, Q(caption), QString::fromStdString(text), QMessageBox::Ok,
                       QStringLiteral("DiscoveryMessage"));
}

// Sends nothing itself; the first request leaves when Timer1 first fires. Pressed during a running
// search it begins again: the list is emptied, the count returns to three and both timers restart
// with a full interval.
void TMainForm_Discovery::Search1Click()
{
    list_.Clear();
    RebuildRows();
    searchesLeft_ = SearchRequests;
    Timer1->start();
    Timer2->start();
    ProgressBar1->setRange(0, BarMaximum());
    ProgressBar1->setValue(0);
}

void TMainForm_Discovery::Timer1Timer()
{
    // Counts down before sending, so the tick that stops the timer still sends: 3 becomes 2, then
    // 1, then 0, which makes three requests.
    if (--searchesLeft_ <= 0)
        Timer1->stop();
    if (EnsureClient())
        client_->SendSearch();
}

// The first tick makes the bar visible. With a maximum of 20 the twentieth tick fills it, and the
// twenty-first hides it, resets it and stops the timer.
void TMainForm_Discovery::Timer2Timer()
{
    ProgressBar1->show();
    if (ProgressBar1->value() < ProgressBar1->maximum()) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        return;
    }
    ProgressBar1->hide();
    ProgressBar1->setValue(0);
    Timer2->stop();
}

// Called by ReceiveTimer. The outcomes of one drain go to React together, so a burst of replies
// causes a single redraw. The null check covers a call made before the first request.
void TMainForm_Discovery::IdUDPServer1UDPRead()
{
    if (client_ == nullptr)
        return;
    std::vector<discovery::ReplyOutcome> outcomes;
    if (client_->Drain(list_, &outcomes) > 0)
        React(outcomes);
}

// Takes the same way as replies from the sockets: the list handles the datagram, then React shows
// the result.
void TMainForm_Discovery::TakeReply(std::string_view datagram)
{
    React({list_.HandleReply(datagram)});
}

// Redraws before it opens any message box, so the table is already up to date behind the box. The
// status text changes only when at least one outcome is a search reply with a code of 0 or more.
void TMainForm_Discovery::React(const std::vector<discovery::ReplyOutcome>& outcomes)
{
    bool searchReply = false;
    for (const discovery::ReplyOutcome& outcome : outcomes)
        searchReply = searchReply || (outcome.kind == discovery::ReplyKind::Discover && outcome.code >= 0);
    RebuildRows();
    if (searchReply)
        StatusPanel1->setText(QString::fromStdString(list_.StatusText()));
    for (const discovery::ReplyOutcome& outcome : outcomes) {
        // A hidden window shows no box, though the list and the table have been updated.
        if (outcome.notify && isVisible())
            ShowMessage(ResponseCaption, outcome.notification);
    }
}

// Clearing the tree deletes its items, so the current row is remembered by index and any item
// pointer held elsewhere becomes invalid. The position is restored, not the device: if row 2 was
// current and only rows 0 and 1 remain, nothing is selected.
void TMainForm_Discovery::RebuildRows()
{
    const int current = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    ListView1->clear();
    for (const discovery::DiscoveredDevice& device : list_.Rows()) {
        auto* item = new QTreeWidgetItem(ListView1);
        int column = 0;
        // Same order as Columns. The list holds pointers because an initializer list of strings
        // would copy each one.
        for (const std::string* text : {&device.StationType, &device.Serial, &device.SoftwareRevision,
                 &device.HardwareRevision, &device.Mac, &device.IpAddress, &device.Uptime})
            item->setText(column++, QString::fromStdString(*text));
    }
    if (current >= 0 && current < ListView1->topLevelItemCount())
        ListView1->setCurrentItem(ListView1->topLevelItem(current));
}

// With no current item the index is -1, which counts as nothing selected. The pointer refers into
// list_ and is good only until the list changes, so a caller that lets events run must first copy
// what it needs.
const discovery::DiscoveredDevice* TMainForm_Discovery::SelectedDevice()
{
    const int row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    if (row < 0 || row >= static_cast<int>(list_.Rows().size())) {
        ShowMessage(ErrorCaption, std::string(SelectStation));
        return nullptr;
    }
    return &list_.Rows()[static_cast<std::size_t>(row)];
}

void TMainForm_Discovery::FlashLED1Click()
{
    const discovery::DiscoveredDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    // A revision of V1.243 gives 4096 OR 243 = 4339, below the 4340 of V1.244, so a station of the
    // limited type is refused here.
    if (!LedRequestSupported(device->StationType, device->SoftwareRevision)) {
        ShowMessage(ErrorCaption, Formatted(LedNotSupported, LedMinimumRevision));
        return;
    }
    // Refused input opens no socket and sends nothing.
    if (const discovery::RequestText request = discovery::BuildFlashLedRequest(device->Mac); request.code != discovery::kSendOk) {
        ShowMessage(ErrorCaption, request.problem);
        return;
    }
    if (EnsureClient())
        client_->SendFlashLed(device->Mac);
}

void TMainForm_Discovery::ChangeIPAddress1Click()
{
    const discovery::DiscoveredDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    // Copied because replies can change the list while the dialog is open, after which device may
    // no longer be used.
    const std::string mac = device->Mac;
    TChangeIpForm_Discovery dialog(*device, this);
    if (ui::Prompt(dialog) != QDialog::Accepted)
        return;
    std::string password = dialog.EditPassword->text().toStdString();
    dialog.EditPassword->clear();
    const std::string ipAddress = dialog.EditIpAddress->text().toStdString();
    const std::string netmask = dialog.EditNetmask->text().toStdString();
    const std::string gateway = dialog.EditGateway->text().toStdString();
    // Refused input opens no socket and sends nothing.
    const discovery::RequestText request = discovery::BuildIpChangeRequest(password, mac, ipAddress, netmask, gateway, false);
    // The request built above serves only as a check; ChangeIpSettings receives the same values
    // again.
    if (request.code != discovery::kSendOk)
        ShowMessage(ErrorCaption, request.problem);
    else if (EnsureClient())
        client_->ChangeIpSettings(password, mac, ipAddress, netmask, gateway, nullptr, false);
    // Overwrites this copy before its memory is released. Both branches above lead here; a return
    // added before this line would skip it.
    std::fill(password.begin(), password.end(), '\0');
}

void TMainForm_Discovery::Startwebbrowser1Click()
{
    const discovery::DiscoveredDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    // The address text comes from the device's reply. Parsing it to a number and formatting that
    // number again lets only digits and dots into the URL; a text such as "name/x" ends in the
    // error box.
    const auto address = net::parseDottedQuad(device->IpAddress);
    if (!address) {
        ShowMessage(ErrorCaption, Formatted(NotAnAddress, device->IpAddress.c_str()));
        return;
    }
    QUrl url;
    url.setScheme(Q(WebScheme));
    url.setHost(QString::fromStdString(net::formatDottedQuad(*address)));
    ui::OpenUrlOrShowError(this, url, Q(ErrorCaption));
}

void TMainForm_Discovery::About1Click()
{
    TAboutForm_Discovery about(this);
    ui::Prompt(about);
}

void TMainForm_Discovery::Exit1Click()
{
    // Ends the application's event loop, not just this window.
    QCoreApplication::quit();
}

// Shared by the OK button and a double click, which does nothing outside selection mode. The
// address is stored before accept(), since the caller reads it once the modal window closes.
// Without a selected row the window stays open after the message.
void TMainForm_Discovery::AcceptSelection()
{
    if (!selectionMode_)
        return;
    const discovery::DiscoveredDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    selectedAddress_ = device->IpAddress;
    accept();
}

void TMainForm_Discovery::ListView1DblClick()
{
    AcceptSelection();
}

void TMainForm_Discovery::Button1Click()
{
    AcceptSelection();
}

void TMainForm_Discovery::Button2Click()
{
    if (!selectionMode_)
        return;
    // Cleared before reject(), so the caller finds no address after a cancel.
    selectedAddress_.clear();
    reject();
}

} // namespace moduleupdater
