/*
 * Shows the DTM's child devices in a table and lets the user pick a new address for the selected
 * one. ReadTopology turns the DTM's XML into ChildInfo objects keyed by table row, and
 * OnItemChanged loads the selected one into the old-address field and the combo. An accepted combo
 * value goes to the DTM first, then into the device's newAddress and its cells. A difference
 * between newAddress and oldAddress is what counts as modified, and OnApplied ends it by making
 * them equal. OnInitDialog has to run before the handlers, since it creates the table and the
 * other items they use.
 */
#include "implementation/ui/Bremiton/EditAddressView.h"

#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNodeList.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <vector>

using namespace uiframework;
using uiframework::ToQString;

namespace bremiton {
namespace {

// Bounds the loops over g_columnKeys and g_columnWidths, so both arrays need at least this many
// entries.
constexpr int kColumnCount = 7;

std::u16string Decimal(uint32_t value) { return QString::number(value).toStdU16String(); }

} // namespace

// The list is tied to all four sides and takes up the growth of the window; the labels, the
// address fields and the icon are tied to left and bottom, so they stay below it at their own
// size.
CEditAddressView::CEditAddressView(IOfflineAddressSetting* setting, QWidget* parent)
    : CApplicationViewBase(201, parent), CLayoutManager(QSize(ui::DialogX(185), ui::DialogY(108))),
      addressBox_(this, this, g_addressBoxId), highestListedAddress_(osmarel::g_highestStationAddress)
{
    setting_ = setting;
    AddLayoutItem(g_itemList, kLeft | kRight | kTop | kBottom);
    for (int item : {g_itemOldLabel, g_itemNewLabel, g_itemNewAddress, g_itemOldAddress, g_itemIcon})
        AddLayoutItem(item, kLeft | kBottom);
}

CEditAddressView::~CEditAddressView() = default;

QWidget* CEditAddressView::GetItem(int item) const { return items_.Get(item); }

// Returns -1 before OnInitDialog has created the list, and also when no row is current, so callers
// test the result before using it as a key of devices_.
int CEditAddressView::GetSelectedRow() const
{
    // The current row is already set when the list reports the change (the selection is not).
    return list_ != nullptr ? list_->currentRow() : -1;
}

// The order of steps matters: the items exist before the address box is attached to two of them,
// the station addresses are known before ReadTopology fills the combo, and the layout is captured
// once the items have their places.
void CEditAddressView::OnInitDialog()
{
    QWidget* page = GetWindowHandle();
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    SetTextProvider(texts);
    list_ = new QTableWidget(0, kColumnCount, page);
    items_.Place(g_itemList, list_, 7, 7, 169, 44);
    items_.Place(g_itemOldLabel, new QLabel(QStringLiteral("Old Address:"), page), 7, 60, 54, 8);
    items_.Place(g_itemNewLabel, new QLabel(QStringLiteral("New Address:"), page), 7, 82, 54, 8);
    auto* combo = new QComboBox(page);
    items_.Place(g_itemNewAddress, combo, 88, 81, 90, 12);
    auto* old = new QLineEdit(page);
    old->setReadOnly(true);
    items_.Place(g_itemOldAddress, old, 88, 58, 90, 12);
    items_.Place(g_itemIcon, new QLabel(page), 65, 81, 14, 13);
    SetContentSize({ui::DialogX(185), ui::DialogY(108)});

    addressBox_.Attach(GetItem(g_itemIcon), combo);
    addressBox_.SetTextProvider(texts);
    // FindAddressOwner compares with these two addresses, so they must be read before ReadTopology
    // fills the combo for the first time.
    ReadStationAddresses();

    // Columns.
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSortIndicatorShown(false);
    for (int column = 0; column < kColumnCount; ++column) {
        list_->setColumnWidth(column, g_columnWidths[column]);
        // The key serves as a first caption; the header item has to exist before the loop below
        // can replace its text.
        auto* header = new QTableWidgetItem(ToQString(g_columnKeys[column]));
        header->setTextAlignment(Qt::AlignCenter);
        list_->setHorizontalHeaderItem(column, header);
    }
    // Texts.
    qobject_cast<QLabel*>(GetItem(g_itemOldLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyOldAddress)));
    qobject_cast<QLabel*>(GetItem(g_itemNewLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyNewAddress)));
    for (int column = 0; column < kColumnCount; ++column)
        list_->horizontalHeaderItem(column)->setText(ToQString(ui::TextOfKey(texts, g_columnKeys[column])));

    receiver_ = ui::WatchResize(GetWindow(), [this] { OnSize(); });
    // receiver_ is the connection's context object, so destroying it also ends this connection,
    // whose lambda uses the view.
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, receiver_.get(),
                     [this](const QModelIndex& current) {
                         // The index is invalid when the list is left without a current row; there
                         // is no device to show then.
                         if (current.isValid())
                             RunGuarded(GetController(), "station list", [&] { OnItemChanged(current.row()); });
                     });
    ReadTopology();
    CaptureLayout(QRect(QPoint(0, 0), page->size()), [this](int item) { return GetItem(item); });
}

void CEditAddressView::OnSize()
{
    const QSize client = GetWindow()->contentsRect().size();
    // The area that ApplyLayout returns becomes the content size, as it can be larger than the
    // client area: a window below the template size is still laid out at template size.
    const QRect area = ApplyLayout(QRect(QPoint(0, 0), client), {}, [this](int item) { return GetItem(item); });
    SetContentSize({area.width(), area.height()});
}

// Both values are read into locals first, so the members keep their former pair if either call
// fails. Their initial -1 matches no address from 0 upwards.
void CEditAddressView::ReadStationAddresses()
{
    if (!setting_)
        _com_issue_error(E_POINTER);
    LONG own = 0;
    LONG second = 0;
    com::check(setting_->GetStationAddress(&own));
    com::check(setting_->GetPossibleStationAddress(&second));
    ownStationAddress_ = own;
    secondStationAddress_ = second;
}

// Fills a row that must already exist, since the caller sets the row count first. The table takes
// ownership of the new items and deletes those they replace. The address column shows newAddress,
// so a pending choice is visible before it is applied.
void CEditAddressView::ShowRow(int row, const ChildInfo& child)
{
    const std::u16string cells[kColumnCount] = {
        QString::number(row).toStdU16String(), child.tag, child.name, child.version, child.vendor,
        Decimal(child.newAddress), child.IsModified() ? g_modifiedMark : u""};
    for (int column = 0; column < kColumnCount; ++column) {
        auto* cell = new QTableWidgetItem(ToQString(cells[column]));
        cell->setTextAlignment(Qt::AlignCenter);
        list_->setItem(row, column, cell);
    }
}

// Rebuilds devices_ and the table from the DTM. Row numbers can change with a new topology, so
// pending addresses and the selection are carried over by device key, not by row.
void CEditAddressView::ReadTopology()
{
    // Pending choices and the selection survive a re-read.
    std::map<std::u16string, uint32_t> pending;
    for (const auto& [row, child] : devices_)
        pending[child->key] = child->newAddress;
    const int selected = GetSelectedRow();
    const std::u16string selectedKey =
        selected >= 0 && devices_.count(selected) != 0 ? devices_.at(selected)->key : std::u16string();

    // The old content goes before the DTM is asked, so a failing call or a topology that does not
    // parse leaves an empty view, not rows of the former topology.
    devices_.clear();
    {
        // Keeps the clearing of the list from calling OnItemChanged in the middle of the rebuild.
        const QSignalBlocker quiet(list_->selectionModel());
        list_->setRowCount(0);
    }
    addressBox_.ResetContent();
    qobject_cast<QLineEdit*>(GetItem(g_itemOldAddress))->clear();

    if (!setting_)
        _com_issue_error(E_POINTER);
    _bstr_t topology;
    com::check(setting_->GetChildList(topology.GetAddress()));
    const auto document = LoadXmlText(topology.str());
    if (!document)
        throw std::runtime_error("topology document does not parse");
    std::vector<std::shared_ptr<ChildInfo>> children;
    const msxml::XmlNodeList nodes = document->asNode().selectNodes("/Topology/Dev");
    for (size_t i = 0; i < nodes.length(); ++i) {
        const msxml::XmlNode node = nodes.item(i);
        auto child = std::make_shared<ChildInfo>();
        child->key = ReadXPathValue(node, "./@a", u"");
        child->tag = ReadXPathValue(node, "./@b", u"");
        child->name = ReadXPathValue(node, "./@c", u"");
        child->version = ReadXPathValue(node, "./@d", u"");
        child->vendor = ReadXPathValue(node, "./@e", u"");
        child->oldAddress = CConversions::to_unsigned_long(ReadXPathValue(node, "./@f", u""), 10);
        const auto it = pending.find(child->key);
        // A device with committed address 10 and pending choice 20 comes back with oldAddress 10
        // and newAddress 20, so ShowRow marks it again. A key not seen before starts unmodified.
        child->newAddress = it != pending.end() ? it->second : child->oldAddress;
        children.push_back(std::move(child));
    }
    // Sorting uses the committed address, so a pending choice does not move its row: 10, 3, 3, 1
    // becomes 1, 3, 3, 10. The order of devices with equal addresses is not fixed.
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a->oldAddress < b->oldAddress; });

    // Stays in force to the end of the method, so selecting the row below does not trigger
    // OnItemChanged; the explicit call at the end does that work once, after devices_ is complete.
    const QSignalBlocker quiet(list_->selectionModel());
    list_->setRowCount(static_cast<int>(children.size()));
    for (int row = 0; row < static_cast<int>(children.size()); ++row) {
        ShowRow(row, *children[static_cast<size_t>(row)]);
        devices_[row] = children[static_cast<size_t>(row)];
    }
    // Without devices the old-address field and the combo stay empty, as cleared above.
    if (devices_.empty())
        return;
    int row = FindRowByKey(selectedKey);
    if (row < 0)
        row = 0;
    list_->selectRow(row);
    // GetSelectedRow reads the current row, so the current cell is set in addition to the
    // selection.
    list_->setCurrentCell(row, 0);
    list_->scrollToItem(list_->item(row, 0));
    OnItemChanged(row);
}

// Rows are searched in ascending order, so the first match wins if a key occurs twice; -1 means
// that no row has the key.
int CEditAddressView::FindRowByKey(const std::u16string& key) const
{
    for (const auto& [row, child] : devices_)
        if (child->key == key)
            return row;
    return -1;
}

// Fetches the whole topology again but writes one cell, so rows, selection and pending choices
// stay as they are. A topology that does not parse is ignored here, whereas ReadTopology raises an
// error. If the DTM no longer lists the key, the tag of its row becomes empty.
void CEditAddressView::UpdateDeviceTag(const std::u16string& key)
{
    if (!setting_)
        _com_issue_error(E_POINTER);
    _bstr_t topology;
    com::check(setting_->GetChildList(topology.GetAddress()));
    const auto document = LoadXmlText(topology.str());
    if (!document)
        return;
    // The key is matched as a node value, never as part of the expression.
    std::u16string tag;
    const msxml::XmlNodeList nodes = document->asNode().selectNodes("/Topology/Dev");
    for (size_t i = 0; i < nodes.length(); ++i) {
        if (ReadXPathValue(nodes.item(i), "./@a", u"") == key) {
            tag = ReadXPathValue(nodes.item(i), "./@b", u"");
            break;
        }
    }
    const int row = FindRowByKey(key);
    if (row >= 0 && list_->item(row, 1) != nullptr)
        list_->item(row, 1)->setText(ToQString(tag));
}

// Returns kReserved for the master's own two addresses, the lowest row that holds the address, or
// -1 if it is free. A device holds its committed and its pending address: after a choice of 20 for
// a device at 10, both 10 and 20 belong to its row and are not offered to other rows.
int CEditAddressView::FindAddressOwner(long address) const
{
    if (address == ownStationAddress_ || address == secondStationAddress_)
        return kReserved;
    for (const auto& [row, child] : devices_)
        if (child->oldAddress == static_cast<uint32_t>(address) || child->newAddress == static_cast<uint32_t>(address))
            return row;
    return -1;
}

// Offers the free addresses and those the given row holds. With devices at 1, 3, 3 and 10 in rows
// 0 to 3 and the master at 1 and 2, row 3 gets 0, 4 to 9, 10 and what follows up to
// highestListedAddress_. The text may be missing from the list, as for the device at 1, and then
// finds no entry.
void CEditAddressView::FillAddressCombo(int row, const std::u16string& text)
{
    addressBox_.ResetContent();
    for (long address = 0; address <= highestListedAddress_; ++address) {
        const int owner = FindAddressOwner(address);
        if (owner == -1 || owner == row)
            addressBox_.AddAddress(static_cast<unsigned long>(address));
    }
    addressBox_.SelectText(text);
}

void CEditAddressView::RefillAddressCombo()
{
    // The master's addresses may just have changed, and both the owner lookup and the refill
    // compare with them. If the master moves to 50, 50 drops out of the list.
    ReadStationAddresses();
    const long value = CConversions::to_long(addressBox_.GetText(), 10);
    FillAddressCombo(FindAddressOwner(value), addressBox_.GetText());
}

// The read-only field gets the committed address and the combo the pending one. A row without a
// device leaves both untouched.
void CEditAddressView::OnItemChanged(int row)
{
    const auto it = devices_.find(row);
    if (it == devices_.end())
        return;
    qobject_cast<QLineEdit*>(GetItem(g_itemOldAddress))->setText(QString::number(it->second->oldAddress));
    FillAddressCombo(row, Decimal(it->second->newAddress));
}

// Does nothing once SetReleasing was called, so a late value does not become a pending address
// while the control closes. A row found in devices_ also means that setting_ is set, because
// ReadTopology raises an error before it adds devices without it.
void CEditAddressView::OnValueAccepted(int)
{
    const int row = GetSelectedRow();
    if (releasing_ || row < 0 || devices_.count(row) == 0)
        return;
    try {
        ChildInfo& child = *devices_.at(row);
        const uint32_t address = CConversions::to_unsigned_long(addressBox_.GetText(), 10);
        _bstr_t key(child.key);
        // The DTM is told first: if it refuses, the exception skips the lines below, and the
        // device and its cells keep the former address.
        com::check(setting_->SetOfflineStationAddress(key.GetBSTR(), static_cast<LONG>(address)));
        child.newAddress = address;
        list_->item(row, 5)->setText(ToQString(addressBox_.GetText()));
        // Choosing 20 for a device at 10 sets the mark; going back to 10 removes it, though the
        // DTM is told about both choices.
        list_->item(row, 6)->setText(ToQString(child.IsModified() ? g_modifiedMark : u""));
    } catch (...) {
        // The row keeps its previous address.
    }
}

// Answers for the selected device alone; the Apply button depends on IsAnyModified, which looks at
// the whole list.
bool CEditAddressView::IsValueModified(int)
{
    const int row = GetSelectedRow();
    return row >= 0 && devices_.count(row) != 0 && devices_.at(row)->IsModified();
}

void CEditAddressView::EnableAction(int id, bool enable)
{
    if (GetController() != nullptr && GetController()->GetActionArea() != nullptr)
        GetController()->GetActionArea()->EnableButton(id, enable);
}

void CEditAddressView::SetModifiedState(int state)
{
    if (GetController() != nullptr && GetController()->GetStatusArea() != nullptr)
        GetController()->GetStatusArea()->SetDataSetState(state);
}

// OK needs just a valid address, while Apply also needs a pending change in some row. An invalid
// address disables both, even if other rows hold pending changes. The status area gets 0 for
// unchanged, 1 for modified and 2 for invalid.
void CEditAddressView::OnValueState(int, bool valid)
{
    EnableAction(g_actionOk, valid);
    if (valid) {
        const bool modified = IsAnyModified();
        EnableAction(g_actionApply, modified);
        SetModifiedState(modified ? 1 : 0);
    } else {
        EnableAction(g_actionApply, false);
        SetModifiedState(2);
    }
}

bool CEditAddressView::IsAnyModified() const
{
    return std::any_of(devices_.begin(), devices_.end(), [](const auto& entry) { return entry.second->IsModified(); });
}

// To be called after the DTM has taken over the pending addresses, since it does not contact the
// DTM itself. A device at 10 with choice 20 now has 20 as its committed address. Rows keep their
// positions until the next ReadTopology sorts them again.
void CEditAddressView::OnApplied()
{
    CFdtControlBase::ShowSharedIcon(GetItem(g_itemIcon), ui::CCustomComboBoxControl::kIconNeutral);
    RemoveToolTip(GetItem(g_itemIcon));
    for (auto& [row, child] : devices_) {
        child->oldAddress = child->newAddress;
        if (list_->item(row, 6) != nullptr)
            list_->item(row, 6)->setText({});
    }
    const int row = GetSelectedRow();
    if (row >= 0 && devices_.count(row) != 0)
        qobject_cast<QLineEdit*>(GetItem(g_itemOldAddress))->setText(QString::number(devices_.at(row)->oldAddress));
    EnableAction(g_actionApply, false);
    SetModifiedState(0);
}

void CEditAddressView::Activate()
{
    CApplicationViewBase::Activate();
    RefreshControls();
}

// Can run before OnInitDialog; without a list it stops after the base class part. A missing
// controller counts as permission to edit. The box must be enabled or disabled before IsEnabled is
// asked, so that a valid address in a disabled box does not enable OK or Apply.
void CEditAddressView::RefreshControls()
{
    CApplicationViewBase::RefreshControls();
    if (list_ == nullptr)
        return;
    const bool editable = GetController() == nullptr || GetController()->IsEditAllowed();
    list_->setEnabled(editable);
    addressBox_.Enable(editable);
    const bool valid = addressBox_.Validate();
    const bool ok = addressBox_.IsEnabled() && valid;
    EnableAction(g_actionOk, ok);
    EnableAction(g_actionApply, ok && IsAnyModified());
}

// The text is used for a changed child alone, where it is the device's key. A changed topology
// rebuilds the rows, changed master addresses just refill the combo, and a change of communication
// updates what is enabled.
void CEditAddressView::OnNotify(int32_t id, const std::u16string& text)
{
    switch (id) {
    case osmarel::g_notifyChildChanged:
        UpdateDeviceTag(text);
        break;
    case osmarel::g_notifyTopologyChanged:
        ReadTopology();
        break;
    case osmarel::g_notifyStationAddressSet:
    case osmarel::g_notifyBusParametersChanged:
        if (!setting_)
            _com_issue_error(E_POINTER);
        RefillAddressCombo();
        break;
    case osmarel::g_notifyCommunicationEstablished:
    case osmarel::g_notifyCommunicationReleased:
        RefreshControls();
        break;
    default:
        break;
    }
}

} // namespace bremiton
