/*
 * Searches the range of one adapter for free addresses and keeps them in a sorted list, from which
 * the caller reads the choice after the dialog closes. The button creates a scan manager, and a
 * timer that ticks as long as the dialog lives moves the manager's results into the list and shows
 * the progress. manager_ is the whole scan state: while it is set a scan exists, and the button,
 * the timer and Scanning() all go by it. Results must be taken before the manager is dropped,
 * because they go with it.
 */
#include "discovery/forms/TFormSearchFreeIp.h"

#include "discovery/core/LocalIpInfo.h"
#include "discovery/core/ScanThreadManager.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"
#include "platform/net/Ipv4Text.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace discovery {

namespace {

// A row of the free addresses: it owns its address in host order and sorts by it. The addresses are
// compared as unsigned values, so two that lie 2^31 or more apart still come in their order.
class AddressItem : public QTreeWidgetItem {
public:
    // Passing the list to the base class appends the row and makes the list its owner, so the
    // caller can create an item and forget the pointer.
    AddressItem(QTreeWidget* list, std::uint32_t address)
        : QTreeWidgetItem(list, QStringList { QString::fromStdString(FormatAddress(address)) }), address_(address) { }
    std::uint32_t Address() const { return address_; }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // The unchecked cast relies on every row of the list being an AddressItem, which holds
        // while takeFoundAddresses is the one place that adds rows. Comparing numbers puts an
        // address ending in .9 before one ending in .10; comparing the text would turn them round.
        return address_ < static_cast<const AddressItem&>(other).address_;
    }

private:
    std::uint32_t address_;
};

} // namespace

TFormSearchFreeIp::TFormSearchFreeIp(QWidget* owner, int rangeIndex, const LocalIpInfo& info, AddressProber* prober,
    win32::Clock& clock)
    : QDialog(owner), info_(info), prober_(prober), clock_(clock)
{
    setObjectName(QStringLiteral("FormSearchFreeIp"));
    setWindowTitle(Tr(texts::kSearchFreeIpCaption));
    auto* layout = new QVBoxLayout(this);
    auto* rangeRow = new QFormLayout;
    ComboBoxRanges = new QComboBox(this);
    ComboBoxRanges->setObjectName(QStringLiteral("ComboBoxRanges"));
    rangeRow->addRow(Tr(texts::kScanRange), ComboBoxRanges);
    layout->addLayout(rangeRow);
    auto* scanRow = new QHBoxLayout;
    ButtonStartStopScan = new QPushButton(Tr(texts::kScanNetwork), this);
    ButtonStartStopScan->setObjectName(QStringLiteral("ButtonStartStopScan"));
    // A push button in a dialog is auto-default and would take Enter from OK while it has the
    // focus.
    ButtonStartStopScan->setAutoDefault(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    scanRow->addWidget(ButtonStartStopScan);
    scanRow->addWidget(ProgressBar);
    layout->addLayout(scanRow);
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    layout->addWidget(LabelProgress);
    TreeViewAddresses = new QTreeWidget(this);
    TreeViewAddresses->setObjectName(QStringLiteral("TreeViewAddresses"));
    TreeViewAddresses->setRootIsDecorated(false);
    TreeViewAddresses->setHeaderLabels({ Tr(texts::kFreeAddressesColumn) });
    TreeViewAddresses->header()->resizeSection(0, texts::kFreeAddressesColumnWidth);
    TreeViewAddresses->setSortingEnabled(true);
    TreeViewAddresses->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(TreeViewAddresses);
    auto* buttons = new QDialogButtonBox(this);
    ButtonOk = buttons->addButton(Tr(texts::kOk), QDialogButtonBox::AcceptRole);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    // OK starts disabled because nothing is selected yet; the selection handler below turns it on
    // and off from then on.
    ButtonOk->setEnabled(false);
    ButtonCancel = buttons->addButton(Tr(texts::kCancel), QDialogButtonBox::RejectRole);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    layout->addWidget(buttons);
    TimerScanIp = new QTimer(this);
    TimerScanIp->setObjectName(QStringLiteral("TimerScanIp"));
    TimerScanIp->setInterval(texts::kScanTimerInterval);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButtonStartStopScan, &QPushButton::clicked, this, &TFormSearchFreeIp::ButtonStartStopScanClick);
    connect(TimerScanIp, &QTimer::timeout, this, &TFormSearchFreeIp::TimerScanIpTimer);
    connect(TreeViewAddresses, &QTreeWidget::itemSelectionChanged, this,
        [this] { ButtonOk->setEnabled(!TreeViewAddresses->selectedItems().isEmpty()); });

    TranslateDiscoveryForm(this);
    for (int i = 0; i < info_.Count(); ++i) {
        std::string range;
        info_.RangeText(i, &range);
        ComboBoxRanges->addItem(QString::fromStdString(range));
    }
    // A combo box selects its first item by itself when it is filled, so a bad index has to be set
    // to -1 explicitly. With three adapters, 2 picks the last one, while 3 or -1 leaves the box
    // without a choice.
    ComboBoxRanges->setCurrentIndex(rangeIndex >= 0 && rangeIndex < info_.Count() ? rangeIndex : -1);
    // The timer runs even without a scan; its handler returns at once until manager_ is set.
    TimerScanIp->start();
}

// Stops the polling first and then drops the manager, so a dialog closed in the middle of a scan
// does not keep it until the members are destroyed.
TFormSearchFreeIp::~TFormSearchFreeIp()
{
    TimerScanIp->stop();
    manager_.reset();
}

// The list keeps its default single selection, so the first selected item is the only one.
std::string TFormSearchFreeIp::SelectedAddress() const
{
    const QList<QTreeWidgetItem*> selected = TreeViewAddresses->selectedItems();
    return selected.isEmpty() ? std::string() : selected.constFirst()->text(0).toStdString();
}

std::string TFormSearchFreeIp::ChosenNetmask() const
{
    std::string netmask;
    info_.NetmaskText(ComboBoxRanges->currentIndex(), &netmask);
    return netmask;
}

int TFormSearchFreeIp::ChosenRange() const { return ComboBoxRanges->currentIndex(); }

// One button both starts and stops: an existing manager means stop, none means start.
void TFormSearchFreeIp::ButtonStartStopScanClick()
{
    if (manager_) {
        // Fetches what was found since the last tick; stopScan destroys the manager and these
        // addresses with it.
        takeFoundAddresses();
        stopScan();
        return;
    }
    std::uint32_t first = 0;
    int count = 0;
    // A result other than 0 means that the chosen entry gives no range to scan. The check comes
    // before anything is changed, so the old list stays after the message.
    if (info_.ScanRange(ComboBoxRanges->currentIndex(), &first, &count) != 0) {
        ui::ShowMessageBox(this, QMessageBox::NoIcon, Tr(texts::kTitleError), Tr(texts::kInvalidScanRange));
        return;
    }
    manager_ = std::make_unique<ScanThreadManager>(first, count, kSearchScanThreads, prober_, clock_);
    ButtonStartStopScan->setText(Tr(texts::kStopScan));
    // Clearing after the manager was created loses no results, since they reach the list only
    // through takeFoundAddresses, which runs on this same thread.
    TreeViewAddresses->clear();
}

void TFormSearchFreeIp::TimerScanIpTimer()
{
    if (!manager_)
        return;
    takeFoundAddresses();
    // Counted after the new rows went in, so the text shown on this tick includes them.
    const auto rows = static_cast<unsigned>(TreeViewAddresses->topLevelItemCount());
    if (manager_->IsDone()) {
        // stopScan leaves this label alone, so the final count stays readable after the bar has
        // gone back to 0.
        LabelProgress->setText(TrFormat(texts::kScanDone, rows));
        stopScan();
        return;
    }
    const double progress = manager_->Progress();
    LabelProgress->setText(TrFormat(texts::kScanProgress, rows, progress));
    // The bar takes whole percents and the fraction is cut off: 99.7 shows as 99, while the label
    // is given the full value.
    ProgressBar->setValue(static_cast<int>(progress));
}

// Needs a manager; both callers check for one first. A text that does not parse as a dotted
// address is skipped without a message.
void TFormSearchFreeIp::takeFoundAddresses()
{
    std::vector<std::string> found;
    manager_->TakeResults(&found, true);
    for (const std::string& text : found) {
        if (const auto address = net::parseDottedQuad(text))
            new AddressItem(TreeViewAddresses, *address);
    }
}

// Brings the dialog back to idle, both after a finished scan and after a stop by the user. The
// rows already listed stay and can still be selected.
void TFormSearchFreeIp::stopScan()
{
    manager_.reset();
    ProgressBar->setValue(0);
    ButtonStartStopScan->setText(Tr(texts::kScanNetwork));
}

} // namespace discovery
