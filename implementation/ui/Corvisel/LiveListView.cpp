/*
 * Shows the scan range, progress and result of a scan that the DTM runs. StartScanning and
 * StopScanning only ask the DTM; its answers arrive later as texts in OnNotify, which fills the
 * count, the progress bar and the table. The flags scanning_ and communicationAvailable_, together
 * with the user's edit right, decide which boxes and buttons are enabled, and RefreshControls
 * applies them after each change. OnInitDialog must run before the other methods touch the
 * widgets, because it creates them.
 */
#include "implementation/ui/Corvisel/LiveListView.h"

#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNodeList.h"
#include "platform/ui/ColumnWidths.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

using namespace uiframework;

namespace corvisel {

CLiveListView::CLiveListView(ILiveList* liveList, QWidget* parent)
    : CApplicationViewBase(201, parent), CLayoutManager(QSize(ui::DialogX(332), ui::DialogY(111))),
      startBox_(this, this, g_startBoxId), endBox_(this, this, g_endBoxId),
      highestListedAddress_(osmarel::g_highestStationAddress)
{
    liveList_ = liveList;
    // The list is tied to all four sides, the items below it only to the left and bottom. The loop
    // covers 202 to 209 and relies on those ids being consecutive.
    AddLayoutItem(g_itemList, kLeft | kRight | kTop | kBottom);
    for (int item = g_itemStartLabel; item <= g_itemProgress; ++item)
        AddLayoutItem(item, kLeft | kBottom);
}

CLiveListView::~CLiveListView() = default;

QWidget* CLiveListView::GetItem(int item) const { return items_.Get(item); }

void CLiveListView::OnInitDialog()
{
    QWidget* page = GetWindowHandle();
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    SetTextProvider(texts);
    list_ = new QTableWidget(0, 4, page);
    items_.Place(g_itemList, list_, 7, 7, 318, 45);
    items_.Place(g_itemStartLabel, new QLabel(QStringLiteral("Start Address:"), page), 7, 61, 58, 8);
    items_.Place(g_itemEndLabel, new QLabel(QStringLiteral("End Address:"), page), 7, 86, 58, 8);
    items_.Place(g_itemStartIcon, new QLabel(page), 69, 59, 14, 13);
    items_.Place(g_itemEndIcon, new QLabel(page), 69, 84, 14, 13);
    items_.Place(g_itemStart, new QComboBox(page), 95, 59, 94, 12);
    items_.Place(g_itemEnd, new QComboBox(page), 95, 84, 94, 12);
    items_.Place(g_itemFound, new QLabel(QStringLiteral("X device(s) found in last scan"), page), 204, 61, 119, 8);
    progress_ = new QProgressBar(page);
    items_.Place(g_itemProgress, progress_, 204, 83, 119, 14);
    for (int label : {g_itemStartLabel, g_itemEndLabel})
        qobject_cast<QLabel*>(GetItem(label))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The boxes work on the placed widgets, so they are attached after Place and before the
    // addresses are added below.
    startBox_.Attach(GetItem(g_itemStartIcon), qobject_cast<QComboBox*>(GetItem(g_itemStart)));
    endBox_.Attach(GetItem(g_itemEndIcon), qobject_cast<QComboBox*>(GetItem(g_itemEnd)));
    startBox_.SetTextProvider(texts);
    endBox_.SetTextProvider(texts);
    progress_->setRange(0, 100);
    progress_->hide();

    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    for (int column = 0; column < 4; ++column) {
        list_->setColumnWidth(column, g_columnWidths[column]);
        // These items must exist before the later loop sets the translated headings, since
        // horizontalHeaderItem returns null for a column without one.
        list_->setHorizontalHeaderItem(column, new QTableWidgetItem(ToQString(g_columnKeys[column])));
    }
    qobject_cast<QLabel*>(GetItem(g_itemStartLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyStartAddress)));
    qobject_cast<QLabel*>(GetItem(g_itemEndLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyEndAddress)));
    for (int column = 0; column < 4; ++column)
        list_->horizontalHeaderItem(column)->setText(ToQString(ui::TextOfKey(texts, g_columnKeys[column])));
    qobject_cast<QLabel*>(GetItem(g_itemFound))->setText(ToQString(ui::TextOfKey(texts, g_keyNoScan)));
    FitTextsOfLanguage();

    SetContentSize({ui::DialogX(332), ui::DialogY(111)});
    // Captured once the items are placed and the count label has its final width, and before the
    // resize watcher can call OnSize, which applies the layout.
    CaptureLayout(QRect(QPoint(0, 0), page->size()), [this](int item) { return GetItem(item); });
    sizeWatcher_ = ui::WatchResize(GetWindow(), [this] { OnSize(); });

    // Adding from 0 upwards makes each entry's index equal to its address, which is why
    // SelectIndex(highestListedAddress_) below selects the last address. With a highest address of
    // 126 each box gets 127 entries.
    for (long address = 0; address <= highestListedAddress_; ++address) {
        startBox_.AddAddress(static_cast<unsigned long>(address));
        endBox_.AddAddress(static_cast<unsigned long>(address));
    }
    startBox_.SelectIndex(0);
    endBox_.SelectIndex(highestListedAddress_);
}

std::u16string CLiveListView::FoundText(const std::u16string& count) const
{
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    // Without a text provider the pattern is the bare placeholder, so the label shows just the
    // count. With "{0} device(s) found" a count of 2 gives "2 device(s) found".
    const std::u16string pattern = texts != nullptr ? texts->GetTextOfKey(g_keyFound) : std::u16string(u"{0}");
    return ReplaceFirstOccurrence(pattern, u"{0}", count);
}

// Measures the label's current text, so the translated texts must be set first.
void CLiveListView::FitTextsOfLanguage()
{
    ui::FitColumnsToHeadingsAndCells(*list_, *list_->horizontalHeader(), g_columnWidths);
    // The count label reaches to the right as far as its longest text: no scan yet, or every listed
    // address found. Nothing stands to its right.
    auto* found = qobject_cast<QLabel*>(GetItem(g_itemFound));
    const QFontMetrics metrics(found->font());
    // Addresses start at 0, so the largest count is one more than the highest address: 127 for
    // 126.
    const QString most = ToQString(FoundText(WidenBytes(std::to_string(highestListedAddress_ + 1))));
    const QMargins margins = found->contentsMargins();
    const int wanted = std::max(metrics.horizontalAdvance(found->text()), metrics.horizontalAdvance(most)) +
                       2 * found->margin() + margins.left() + margins.right();
    // Only ever widens the label; a short translation keeps the designed width.
    found->resize(std::max(found->width(), wanted), found->height());
}

void CLiveListView::OnSize()
{
    const QRect area = ApplyLayout(QRect(QPoint(0, 0), GetWindow()->contentsRect().size()), {},
                                   [this](int item) { return GetItem(item); });
    SetContentSize({area.width(), area.height()});
}

// Turns a failed conversion into false and leaves number untouched, so a caller keeps its earlier
// value.
bool CLiveListView::ReadAddressBox(const ui::CCustomComboBoxControl& box, long& number) const
{
    try {
        number = static_cast<long>(CConversions::to_unsigned_long(box.GetText(), 10));
        return true;
    } catch (...) {
        return false;
    }
}

// Checks the two boxes as a pair whichever id is passed. Equal addresses are a valid range of one
// station, so 10 to 10 passes while 20 to 10 fails with the range text. A box that does not read
// as a number fails without setting a message.
bool CLiveListView::ValidateValue(int, std::u16string& message)
{
    long start = 0;
    long end = 0;
    if (!ReadAddressBox(startBox_, start) || !ReadAddressBox(endBox_, end))
        return false;
    if (end >= start)
        return true;
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    message = texts != nullptr ? texts->GetTextOfKey(g_keyRangeError) : std::u16string();
    return false;
}

void CLiveListView::OnValueAccepted(int id)
{
    // Both boxes are read, whichever one changed, and one that does not read keeps its last
    // address. These two fields are what StartScanning sends.
    long value = 0;
    if (ReadAddressBox(startBox_, value))
        startAddress_ = value;
    if (ReadAddressBox(endBox_, value))
        endAddress_ = value;
    (id == g_startBoxId ? endBox_ : startBox_).UpdateStatus();
}

// A view without a controller counts as editable.
bool CLiveListView::IsEditable() const { return GetController() == nullptr || GetController()->IsEditAllowed(); }

void CLiveListView::EnableAction(int id, bool enable)
{
    if (GetController() != nullptr && GetController()->GetActionArea() != nullptr)
        GetController()->GetActionArea()->EnableButton(id, enable);
}

// Start and Stop exclude each other through scanning_, and an invalid range disables both.
// RefreshControls also calls this to bring the buttons up to date, so it runs without a change in
// the boxes too.
void CLiveListView::OnValueState(int, bool valid)
{
    if (!valid) {
        EnableAction(g_actionStartScan, false);
        EnableAction(g_actionStopScan, false);
    } else {
        const bool e = IsEditable() && communicationAvailable_;
        EnableAction(g_actionStartScan, e && !scanning_);
        EnableAction(g_actionStopScan, e && scanning_);
    }
    UpdateAdvancedButton();
}

void CLiveListView::UpdateAdvancedButton()
{
    const bool privateDialogs = GetController() != nullptr && GetController()->IsPrivateDialogEnabled();
    // Unlike IsEditable, this needs a controller: without one privateDialogs is false.
    EnableAction(g_actionAdvanced, IsEditable() && communicationAvailable_ && privateDialogs && !scanning_);
}

void CLiveListView::RefreshControls()
{
    CApplicationViewBase::RefreshControls();
    const bool enable = IsEditable() && communicationAvailable_ && !scanning_;
    startBox_.Enable(enable);
    endBox_.Enable(enable);
    std::u16string message;
    // Checks the range afresh so that Start stays disabled for a bad range even when communication
    // returns or a scan ends. The message is dropped here.
    OnValueState(g_startBoxId, ValidateValue(g_startBoxId, message));
    // Close stays disabled until the scan state is left, so every way out of a scan has to pass
    // through LeaveScanning.
    EnableAction(g_actionClose, !scanning_);
}

void CLiveListView::Activate()
{
    CApplicationViewBase::Activate();
    RefreshControls();
}

void CLiveListView::StartScanning()
{
    if (scanning_)
        return;
    if (!liveList_)
        _com_issue_error(E_POINTER);
    // Set before the call so that the range boxes, Start and Close are already disabled while the
    // DTM works on it. Both the failed and the refused start must undo this, or the view would
    // wait for an end that never comes.
    scanning_ = true;
    RefreshControls();
    progress_->setValue(0);
    progress_->show();
    VARIANT_BOOL started = VARIANT_FALSE;
    try {
        com::check(liveList_->StartScan(startAddress_, endAddress_, &started));
    } catch (...) {
        LeaveScanning();
        throw;
    }
    // A scan the DTM did not start never sends its end: the view does not wait for it, and says why
    // nothing happens.
    if (started == VARIANT_TRUE) {
        // Old rows go only once the new scan runs; after a refused or failed start the previous
        // result stays visible.
        list_->setRowCount(0);
        ShowStatusText(std::u16string());
    } else {
        LeaveScanning();
        ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
        ShowStatusText(ui::TextOfKey(texts, g_keyScanNotStarted));
    }
}

void CLiveListView::ShowStatusText(const std::u16string& text)
{
    if (GetController() != nullptr && GetController()->GetStatusArea() != nullptr)
        GetController()->GetStatusArea()->SetText(text);
}

void CLiveListView::LeaveScanning()
{
    scanning_ = false;
    progress_->hide();
    RefreshControls();
}

// Leaves scanning_ set on purpose: the scan counts as running until g_notifyScanEnded arrives.
// Until then a second call asks the DTM again. If the DTM answers that it did not stop, the
// progress bar stays visible.
void CLiveListView::StopScanning()
{
    if (!scanning_)
        return;
    if (!liveList_)
        _com_issue_error(E_POINTER);
    VARIANT_BOOL stopped = VARIANT_FALSE;
    com::check(liveList_->StopScan(&stopped));
    if (stopped == VARIANT_TRUE) {
        progress_->setValue(0);
        progress_->hide();
    }
}

void CLiveListView::ReadGridDocument(const std::u16string& text)
{
    // The old table is cleared before the text is parsed, so a document that fails to load or
    // convert leaves no rows behind.
    list_->setRowCount(0);
    list_->setColumnCount(0);
    const auto document = LoadXmlText(text);
    if (!document)
        return;
    const msxml::XmlNode root = document->asNode();
    const msxml::XmlNodeList columns = root.selectNodes("//Column");
    for (size_t i = 0; i < columns.length(); ++i) {
        const msxml::XmlNode column = columns.item(i);
        const int index = CConversions::to_long(ReadXPathValue(column, "./@index", u""), 10);
        const std::u16string label = ReadXPathValue(column, "./@label", u"");
        const int width = CConversions::to_long(ReadXPathValue(column, "./@width", u""), 10);
        // A position past the end appends; a negative one inserts in front.
        const int at = std::clamp(index, 0, list_->columnCount());
        list_->insertColumn(at);
        auto* header = new QTableWidgetItem(ToQString(label));
        header->setTextAlignment(Qt::AlignCenter);
        list_->setHorizontalHeaderItem(at, header);
        // A width of -1 keeps the list's default width; other negative widths become 0.
        if (width != -1)
            list_->setColumnWidth(at, std::max(width, 0));
    }
    // Taken after all columns are in, because an insertion in front shifts the earlier ones.
    std::vector<int> designed;
    for (int column = 0; column < list_->columnCount(); ++column)
        designed.push_back(list_->columnWidth(column));
    const msxml::XmlNodeList rows = root.selectNodes("//GridData");
    list_->setRowCount(static_cast<int>(rows.length()));
    list_->clearSelection();
    for (size_t r = 0; r < rows.length(); ++r) {
        const int row = static_cast<int>(r);
        // A placeholder for rows without cells: such a row 0 shows "item 0". A first ControlData
        // replaces it, and the table then deletes the old item.
        auto* first = new QTableWidgetItem(QStringLiteral("item %1").arg(row));
        if (list_->columnCount() > 0)
            list_->setItem(row, 0, first);
        else
            delete first;
        // The leading dot keeps the search inside this row; "//ControlData" would find the cells
        // of the whole document. Cells beyond the last column are dropped.
        const msxml::XmlNodeList cells = rows.item(r).selectNodes(".//ControlData");
        for (size_t c = 0; c < cells.length() && static_cast<int>(c) < list_->columnCount(); ++c)
            list_->setItem(row, static_cast<int>(c), new QTableWidgetItem(ToQString(ReadXPathValue(cells.item(c), "./@value", u""))));
    }
    // The document's widths are least widths: the DTM counts characters, the list measures them.
    ui::FitColumnsToHeadingsAndCells(*list_, *list_->horizontalHeader(), designed);
}

void CLiveListView::OnNotify(int32_t id, const std::u16string& text)
{
    switch (id) {
    case osmarel::g_notifyStationsFound: {
        // Called only for its check: a text that is not an unsigned number throws here, before the
        // label changes.
        CConversions::to_unsigned_long(text, 10);
        qobject_cast<QLabel*>(GetItem(g_itemFound))->setText(ToQString(FoundText(text)));
        break;
    }
    case osmarel::g_notifyScanProgress: {
        const int position = CConversions::to_long(text, 10);
        progress_->setValue(position);
        // The number goes into the format as plain text, so "40" shows as "40 %"; the final
        // percent sign is not one of the bar's placeholders.
        progress_->setFormat(ToQString(text) + QStringLiteral(" %"));
        break;
    }
    case osmarel::g_notifyScanGrid:
        // An interim table replaces the whole list but does not end the scan.
        ReadGridDocument(text);
        break;
    case osmarel::g_notifyScanEnded:
        // The scan has ended whatever the final table holds.
        try {
            // LeaveScanning comes after the read here and before the rethrow in the handler, so
            // Close is enabled again either way.
            ReadGridDocument(text);
        } catch (...) {
            LeaveScanning();
            ReportFailure(GetController(), "final live list");
            throw;
        }
        LeaveScanning();
        break;
    case osmarel::g_notifyCommunicationEstablished:
        // The flag must change before RefreshControls, which reads it.
        communicationAvailable_ = true;
        RefreshControls();
        break;
    case osmarel::g_notifyCommunicationReleased:
        communicationAvailable_ = false;
        RefreshControls();
        break;
    default:
        break;
    }
    UpdateAdvancedButton();
}

} // namespace corvisel
