/*
 * Lists the active head stations and updates the chosen ones over the network with one package. A
 * check mark on a supported row stands for a running update thread in the handler: RefreshRow
 * compares the two and starts or stops the thread. The timer repeats this for all rows, then
 * ComputeSummary counts the states, and the counts decide which controls are usable. Apply asks
 * for confirmation and then requests the start for the checked rows. Writes to the list are
 * bracketed by refreshing_, so that the form's own changes are not taken for the user's.
 */
#include "monitor/forms/TFormRemoteUpdate.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/Flexwarnings.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/UpdateTexts.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/remoteupdate/RemoteUpdateFormat.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

namespace rs = monitor::remoteupdate;

// A list row owns its head station's data; it goes with the row.
class RemoteUpdateItem : public QTreeWidgetItem {
public:
    // The index is the handler's slot number, not the row number; the other fields are filled by
    // RefreshRow.
    explicit RemoteUpdateItem(int index) { Info.Index = index; }
    AdditionalInfoUpdate Info;
};

// Gives null for a null item as well as for a row of another type, so callers can pass on
// topLevelItem's result unchecked.
AdditionalInfoUpdate* InfoOf(QTreeWidgetItem* item)
{
    auto* row = dynamic_cast<RemoteUpdateItem*>(item);
    return row ? &row->Info : nullptr;
}

// A range test, so it depends on the numeric order of the states: one inserted between these two
// counts as busy too.
bool IsBusyState(int state) { return state >= rs::StateConnecting && state <= rs::StateWaitingForRestart; }

} // namespace

// The package must not be null and must outlive the form, which keeps only the pointer and hands
// it to StartRemoteUpdate. The handler is held by reference and is still needed in the destructor.
TFormRemoteUpdate::TFormRemoteUpdate(QWidget* owner, bool writeLogFiles, int showFilter,
                                     const package::ZanDrolixPackage* package, ZDHandler& handler)
    : QDialog(owner), handler_(handler), package_(package), writeLogFiles_(writeLogFiles), showFilter_(showFilter)
{
    setObjectName(QStringLiteral("FormRemoteUpdate"));
    setWindowTitle(QString::fromUtf8(RemoteUpdateCaption));
    setMinimumSize(RemoteUpdateMinimumSize, RemoteUpdateMinimumSize);
    setSizeGripEnabled(true);

    LabelMessage = ui::NewLabel(this, "LabelMessage", RemoteUpdateMessage);
    PanelPackageInfo = new QFrame(this);
    PanelPackageInfo->setObjectName(QStringLiteral("PanelPackageInfo"));
    QLabel* selectedFile = ui::NewLabel(PanelPackageInfo, "LabelSelectedFile", SelectedFileLabel);
    LabelSelectedFileValue = ui::NewLabel(PanelPackageInfo, "LabelSelectedFileValue", "");
    QLabel* fileVersion = ui::NewLabel(PanelPackageInfo, "LabelFileVersion", FileVersionLabel);
    LabelFileVersionValue = ui::NewLabel(PanelPackageInfo, "LabelFileVersionValue", "");
    auto* info = new QGridLayout(PanelPackageInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(selectedFile, 0, 0);
    info->addWidget(LabelSelectedFileValue, 0, 1);
    info->addWidget(fileVersion, 1, 0);
    info->addWidget(LabelFileVersionValue, 1, 1);
    info->setColumnStretch(1, 1);
    PanelPackageWarning = new QFrame(this);
    PanelPackageWarning->setObjectName(QStringLiteral("PanelPackageWarning"));
    PanelPackageWarning->hide();
    // Lets eventFilter see the panel's resize events and lay the warnings out anew for the new
    // width.
    PanelPackageWarning->installEventFilter(this);

    ButtonActions = ui::NewButton(this, "ButtonActions", EasySelection);
    ListViewDevices = new QTreeWidget(this);
    ListViewDevices->setObjectName(QStringLiteral("ListViewDevices"));
    ListViewDevices->setRootIsDecorated(false);
    ListViewDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDevices->setHeaderLabels({QString::fromUtf8(ColumnDeviceName), QString::fromUtf8(ColumnSerial),
                                      QString::fromUtf8(ColumnUrl), QString::fromUtf8(ColumnSwRevision),
                                      QString::fromUtf8(ColumnUpdateState)});
    ListViewDevices->header()->setStretchLastSection(false);
    ButtonClose = ui::NewButton(this, "ButtonClose", CloseCaption);
    ButtonApplyUpdate = ui::NewButton(this, "ButtonApplyUpdate", ApplyToSelected);
    // Stays disabled until TimerUpdateStateTimer first runs, since filling the list below computes
    // the summary but doesn't touch the buttons.
    ButtonApplyUpdate->setEnabled(false);

    PopupMenuCommonActions = new QMenu(this);
    PopupMenuCommonActions->setObjectName(QStringLiteral("PopupMenuCommonActions"));
    struct Item {
        const char* name;
        const char* caption;
        void (TFormRemoteUpdate::*slot)();
    };
    for (const Item& item : {Item{"Selectall1", SelectAll, &TFormRemoteUpdate::Selectall1Click},
                             Item{"Selectnone1", SelectNone, &TFormRemoteUpdate::Selectnone1Click},
                             Item{"Invertselection1", InvertSelection, &TFormRemoteUpdate::Invertselection1Click},
                             Item{"Selectonlysupporteddevices1", SelectSupported,
                                  &TFormRemoteUpdate::Selectonlysupporteddevices1Click},
                             Item{"SelectUpdateRequired", SelectUpdateRequired,
                                  &TFormRemoteUpdate::SelectUpdateRequiredClick}}) {
        QAction* action = PopupMenuCommonActions->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.slot);
    }
    PopupMenuCommonActions->addSeparator();
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    auto radio = [&](const char* name, const char* caption) {
        QAction* action = PopupMenuCommonActions->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        action->setCheckable(true);
        group->addAction(action);
        // Connected to triggered, which setChecked doesn't emit; the preselection below can
        // therefore be made without filling the list, and the fill is called once by hand.
        connect(action, &QAction::triggered, this, &TFormRemoteUpdate::UpdateShownDevices);
        return action;
    };
    ShowAll1 = radio("ShowAll1", ShowAll);
    ShowSupported1 = radio("ShowSupported1", ShowSupported);
    ShowUpdateRequired1 = radio("ShowUpdateRequired1", ShowUpdateRequired);

    TimerUpdateState = new QTimer(this);
    TimerUpdateState->setObjectName(QStringLiteral("TimerUpdateState"));
    TimerUpdateState->setInterval(RemoteUpdateTickMs);
    connect(TimerUpdateState, &QTimer::timeout, this, &TFormRemoteUpdate::TimerUpdateStateTimer);
    connect(ButtonActions, &QPushButton::clicked, this, &TFormRemoteUpdate::ButtonActionsClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormRemoteUpdate::reject);
    connect(ButtonApplyUpdate, &QPushButton::clicked, this, &TFormRemoteUpdate::ButtonApplyUpdateClick);
    // A row checked or unchecked by the user gets or loses its update thread at once.
    connect(ListViewDevices, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // RefreshRow writes cells and so emits itemChanged itself; without the flag it would call
        // itself again through this slot. Column 0 is the one with the check mark, so changes in
        // the others need no action.
        if (refreshing_ || column != 0)
            return;
        RefreshRow(item, false);
        ComputeSummary();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonApplyUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelMessage);
    layout->addWidget(PanelPackageInfo);
    layout->addWidget(PanelPackageWarning);
    layout->addWidget(ButtonActions, 0, Qt::AlignLeft);
    layout->addWidget(ListViewDevices, 1);
    layout->addLayout(buttons);
    resize(ColumnWidths[0] + ColumnWidths[1] + ColumnWidths[2] + ColumnWidths[3] + ColumnWidths[4] + 40, 560);

    // Runs before the path and version are put in, so those values are not part of what it goes
    // through.
    TranslateForm(this);

    const QString path = QString::fromStdString(package_->GetFileName());
    // Long paths are cut in the middle to 400 pixels, which keeps both the start and the file
    // name's end readable; the tooltip has the whole path.
    LabelSelectedFileValue->setText(LabelSelectedFileValue->fontMetrics().elidedText(path, Qt::ElideMiddle, 400));
    LabelSelectedFileValue->setToolTip(path);
    LabelFileVersionValue->setText(QString::fromStdString(package_->GetVersionText()));
    if (PackageLacksRemoteUpdate(package_->GetVersion())) {
        // The layout hasn't given the panel a width yet, so it gets one by hand before the warning
        // is added. The height it has afterwards becomes its minimum, which keeps the layout from
        // squeezing the text.
        PanelPackageWarning->resize(width() - 20, 0);
        const int offset = selectedFile->sizeHint().width() + info->horizontalSpacing();
        AddFlexWarning(this, PanelPackageWarning, 0, QString::fromStdString(TranslateUiText(PackageWithoutRemoteUpdate)),
                       offset);
        PanelPackageWarning->setMinimumHeight(PanelPackageWarning->height());
    }

    // A filter value other than the two tested here shows all devices.
    QAction* shown = showFilter_ == ShowFilterUpdateRequired ? ShowUpdateRequired1
                     : showFilter_ == ShowFilterSupported    ? ShowSupported1
                                                             : ShowAll1;
    shown->setChecked(true);
    // Fills the list and with it already starts the update threads of the rows that are checked by
    // default; the request to begin comes only with ButtonApplyUpdateClick.
    UpdateShownDevices();
    // Headings and rows are in the language in use now; the update states' texts widen their column
    // as they come (TimerUpdateStateTimer).
    ui::FitColumnsToHeadingsAndCells(*ListViewDevices, *ListViewDevices->header(), ColumnWidths);
    ui::WidenForColumnsOnFirstShow(*this, *ListViewDevices, *ListViewDevices->header());
    TimerUpdateState->start();
}

// Goes through the whole device table and not the rows, as the present filter may leave out a
// device whose thread was started under another one.
TFormRemoteUpdate::~TFormRemoteUpdate()
{
    TimerUpdateState->stop();
    for (int index = 0; index < static_cast<int>(DeviceTableSize); ++index)
        handler_.StopRemoteUpdate(index);
}

// Null for a row number out of range. The pointer belongs to the row and is valid only until
// FillList next clears the list.
const AdditionalInfoUpdate* TFormRemoteUpdate::RowInfo(int row) const
{
    return InfoOf(ListViewDevices->topLevelItem(row));
}

// Builds the rows anew from the handler's table, so check marks set by hand are lost and each row
// gets its default again. The two conditions add up: with both set, a device needs an update port
// and a software version below the package's.
void TFormRemoteUpdate::FillList(bool onlySupported, bool onlyUpdateRequired)
{
    refreshing_ = true;
    ListViewDevices->clear();
    refreshing_ = false;
    for (int index = 0; index < static_cast<int>(DeviceTableSize); ++index) {
        if (handler_.SlotState(index) != 1)
            continue;
        if (onlySupported && !handler_.HasUpdatePort(index))
            continue;
        if (onlyUpdateRequired && !handler_.IsSoftwareVersionBelow(index, package_->GetVersion()))
            continue;
        auto* item = new RemoteUpdateItem(index);
        refreshing_ = true;
        ListViewDevices->addTopLevelItem(item);
        refreshing_ = false;
        // Called only once the item is in the list, with the flag lowered again; RefreshRow raises
        // it for its own writes.
        RefreshRow(item, true);
    }
    ComputeSummary();
}

// Brings one row up to date and makes its thread follow its check mark. It is called for new rows,
// for a row the user has just checked or unchecked, and for every row on each tick, so it must do
// no harm when nothing has changed.
void TFormRemoteUpdate::RefreshRow(QTreeWidgetItem* item, bool isNew)
{
    AdditionalInfoUpdate* info = InfoOf(item);
    if (!info)
        return;
    const int index = info->Index;
    info->UpdateRequired = handler_.IsSoftwareVersionBelow(index, package_->GetVersion());
    info->Supported = handler_.HasUpdatePort(index);

    // The old value is put back at the end instead of false, so a caller that already holds the
    // flag keeps it.
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    // Only a new row gets the default check mark, which needs both an update port and an older
    // version; later refreshes leave the user's choice alone.
    if (isNew)
        item->setCheckState(0, info->Supported && info->UpdateRequired ? Qt::Checked : Qt::Unchecked);
    char text[1024];
    using Getter = int (ZDHandler::*)(int, char*, std::size_t);
    // The order is that of the first four headings; the fifth column, number 4, is written
    // separately below.
    static constexpr Getter getters[] = {&ZDHandler::GetDeviceName, &ZDHandler::GetSerialNumber,
                                         &ZDHandler::GetUrlTextWithUpdatePort, &ZDHandler::GetSoftwareRevision};
    int column = 0;
    for (const Getter getter : getters) {
        text[0] = '\0';
        // A getter that reports an error leaves an empty cell, even if it has written part of a
        // text.
        if ((handler_.*getter)(index, text, sizeof text) != 0)
            text[0] = '\0';
        item->setText(column++, QString::fromUtf8(text));
    }
    if (info->Supported) {
        const bool checked = item->checkState(0) == Qt::Checked;
        const int state = handler_.GetRemoteUpdateStateText(index, text, sizeof text);
        // A checked row without a thread gets one, an unchecked row with a thread loses it, and in
        // the other two cases nothing is done. A thread that falls back to StateNotActive while
        // its row stays checked is therefore started again on the next tick.
        if (checked && state == rs::StateNotActive)
            handler_.StartRemoteUpdate(index, package_, writeLogFiles_);
        else if (!checked && state != rs::StateNotActive)
            handler_.StopRemoteUpdate(index);
        // Read a second time, so the cell shows the state after the start or stop and not the one
        // before it.
        handler_.GetRemoteUpdateStateText(index, text, sizeof text);
        item->setText(4, QString::fromUtf8(text));
    } else {
        // A device without an update port gets a reason instead of a state: if it is connected,
        // that it can't be updated this way, otherwise that it isn't connected.
        const char* reason = handler_.IsConnected(index) ? NotSupportedUsbOnly : NotConnected;
        item->setText(4, QString::fromStdString(TranslateUiText(reason)));
    }
    refreshing_ = wasRefreshing;
}

// Counts from the handler's states and not only from the check marks, so Selected means threads
// that have got at least as far as StateWaitingForStart. A freshly checked row may thus not count
// yet.
void TFormRemoteUpdate::ComputeSummary()
{
    UpdateSummary summary;
    const std::uint16_t packageVersion = package_->GetVersion();
    char text[256];
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ListViewDevices->topLevelItem(row);
        const AdditionalInfoUpdate* info = InfoOf(item);
        if (!info)
            continue;
        const int state = handler_.GetRemoteUpdateStateText(info->Index, text, sizeof text);
        if (state >= rs::StateWaitingForStart) {
            ++summary.Selected;
            const std::uint16_t version = handler_.GetSoftwareVersion(info->Index);
            // With a package version of 300, a device at 310 counts as Newer, one at 300 as Same,
            // and one at 290 only as Selected.
            if (version > packageVersion)
                ++summary.Newer;
            else if (version == packageVersion)
                ++summary.Same;
        }
        // These rows are checked but never get a thread, so they are counted apart from Selected.
        if (item->checkState(0) == Qt::Checked && !info->Supported)
            ++summary.NotSupportedChecked;
        if (IsBusyState(state))
            ++summary.Busy;
    }
    summary_ = summary;
}

// Sets all check marks with the flag raised, so the itemChanged slot does nothing per row; the
// single tick at the end then starts and stops the threads and updates the buttons. The rule is
// asked before the row is changed and may be given a null info.
template <typename Change>
void TFormRemoteUpdate::ChangeRows(Change change)
{
    refreshing_ = true;
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ListViewDevices->topLevelItem(row);
        const AdditionalInfoUpdate* info = InfoOf(item);
        item->setCheckState(0, change(item, info) ? Qt::Checked : Qt::Unchecked);
    }
    refreshing_ = false;
    TimerUpdateStateTimer();
}

void TFormRemoteUpdate::ButtonActionsClick()
{
    PopupMenuCommonActions->popup(ButtonActions->mapToGlobal(QPoint(0, ButtonActions->height())));
}

// Checks unsupported rows too; they get no thread and show up in NotSupportedChecked.
void TFormRemoteUpdate::Selectall1Click()
{
    ChangeRows([](QTreeWidgetItem*, const AdditionalInfoUpdate*) { return true; });
}

void TFormRemoteUpdate::Selectnone1Click()
{
    ChangeRows([](QTreeWidgetItem*, const AdditionalInfoUpdate*) { return false; });
}

void TFormRemoteUpdate::Invertselection1Click()
{
    ChangeRows([](QTreeWidgetItem* item, const AdditionalInfoUpdate*) { return item->checkState(0) != Qt::Checked; });
}

void TFormRemoteUpdate::Selectonlysupporteddevices1Click()
{
    ChangeRows([](QTreeWidgetItem*, const AdditionalInfoUpdate* info) { return info && info->Supported; });
}

void TFormRemoteUpdate::SelectUpdateRequiredClick()
{
    ChangeRows([](QTreeWidgetItem*, const AdditionalInfoUpdate* info) {
        return info && info->Supported && info->UpdateRequired;
    });
}

// The filter for required updates also asks for an update port, so its list is a part of the
// supported one.
void TFormRemoteUpdate::UpdateShownDevices()
{
    if (ShowUpdateRequired1->isChecked()) {
        showFilter_ = ShowFilterUpdateRequired;
        FillList(true, true);
    } else if (ShowSupported1->isChecked()) {
        showFilter_ = ShowFilterSupported;
        FillList(true, false);
    } else {
        showFilter_ = ShowFilterAll;
        FillList(false, false);
    }
}

// The rows come first, since the summary reads the Supported flags and the threads that RefreshRow
// has just dealt with; the buttons come last, as they depend on the summary.
void TFormRemoteUpdate::TimerUpdateStateTimer()
{
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row)
        RefreshRow(ListViewDevices->topLevelItem(row), false);
    ComputeSummary();
    ui::WidenColumnsToContents(*ListViewDevices, *ListViewDevices->header());
    // While a device is busy, the list and the selection menu are locked: unchecking a row would
    // stop its running update, and a new filter would rebuild the rows. Apply also needs at least
    // one selected thread.
    ButtonApplyUpdate->setEnabled(summary_.Busy == 0 && summary_.Selected > 0);
    ButtonActions->setEnabled(summary_.Busy == 0);
    ListViewDevices->setEnabled(summary_.Busy == 0);
}

// Nothing is requested unless the confirmation, which is given the counts of the last summary, is
// accepted. The check marks are read after it has closed.
void TFormRemoteUpdate::ButtonApplyUpdateClick()
{
    TFormFirmwareUpdateConfirm confirm(this, summary_);
    if (ui::Prompt(confirm) != QDialog::Accepted)
        return;
    for (int row = 0; row < ListViewDevices->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ListViewDevices->topLevelItem(row);
        if (const AdditionalInfoUpdate* info = InfoOf(item); info && item->checkState(0) == Qt::Checked)
            handler_.RequestRemoteUpdateStart(info->Index);
    }
    // Shows the new states and locks the controls for devices that are already busy, without
    // waiting for the next tick.
    TimerUpdateStateTimer();
}

// Counts afresh, so the question depends on the states at this moment and not on those of the last
// tick. With no busy device the form closes without asking.
bool TFormRemoteUpdate::FormCloseQuery()
{
    ComputeSummary();
    if (summary_.Busy == 0)
        return true;
    return AskYesNo(this, TranslateUiText(CancelUpdatesQuestion));
}

// The Close button, Escape and the window's close box all come through here, so the question is
// asked in one place. The threads are not stopped here but in the destructor.
void TFormRemoteUpdate::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

// The event is ignored first, so that reject alone decides whether the window goes; if the user
// answers no, it stays open.
void TFormRemoteUpdate::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

// Only watches: the event is passed on to the base class, so the panel still handles its own
// resize.
bool TFormRemoteUpdate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelPackageWarning && event->type() == QEvent::Resize)
        PanelPackageWarningResize();
    return QDialog::eventFilter(watched, event);
}

void TFormRemoteUpdate::PanelPackageWarningResize() { ArrangeFlexWarnings(PanelPackageWarning); }

} // namespace monitor::forms
