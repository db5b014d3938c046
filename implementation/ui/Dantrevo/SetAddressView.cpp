/*
 * Lets the user pick an old and a new station address and sends the pair to the DTM. The boxes
 * report through OnValueAccepted and OnValueState, which copy valid choices into oldAddress_ and
 * newAddress_ and decide whether Set is enabled. SetAddress sends those stored values and switches
 * Set off; the DTM's answer comes back through OnNotify, which shows it and checks the boxes
 * again. Edit permission and communication_ state gate both boxes and the button, and
 * RefreshControls applies them.
 */
#include "implementation/ui/Dantrevo/SetAddressView.h"

#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/dtm/typelib/StationAddresses.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/com/ComError.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

using namespace uiframework;

namespace dantrevo {

CSetAddressView::CSetAddressView(IOnlineAddressSetting* setting, QWidget* parent)
    : CApplicationViewBase(201, parent), oldBox_(this, this, g_oldBoxId), newBox_(this, this, g_newBoxId),
      highestListedAddress_(osmarel::g_highestStationAddress)
{
    // May be null; SetAddress checks it before use.
    setting_ = setting;
}

CSetAddressView::~CSetAddressView() = default;

QWidget* CSetAddressView::GetItem(int item) const { return items_.Get(item); }

// Gives an empty text while the state field does not exist, as before OnInitDialog.
std::u16string CSetAddressView::GetStateText() const
{
    auto* state = qobject_cast<QPlainTextEdit*>(GetItem(g_itemState));
    return state != nullptr ? state->toPlainText().toStdU16String() : std::u16string();
}

void CSetAddressView::OnInitDialog()
{
    QWidget* page = GetWindowHandle();
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    SetTextProvider(texts);
    items_.Place(g_itemOldLabel, new QLabel(QStringLiteral("Old Address:"), page), 7, 9, 54, 8);
    items_.Place(g_itemOldIcon, new QLabel(page), 65, 7, 14, 13);
    items_.Place(g_itemOldAddress, new QComboBox(page), 88, 7, 128, 12);
    items_.Place(g_itemNewLabel, new QLabel(QStringLiteral("New Address:"), page), 7, 34, 54, 8);
    items_.Place(g_itemNewIcon, new QLabel(page), 65, 33, 14, 13);
    items_.Place(g_itemNewAddress, new QComboBox(page), 88, 33, 128, 12);
    items_.Place(g_itemStateLabel, new QLabel(QStringLiteral("State:"), page), 7, 59, 54, 8);
    auto* state = new QPlainTextEdit(page);
    state->setReadOnly(true);
    items_.Place(g_itemState, state, 88, 62, 128, 56);
    for (int label : {g_itemOldLabel, g_itemNewLabel, g_itemStateLabel})
        qobject_cast<QLabel*>(GetItem(label))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Attach takes the widgets out of items_, so the icons and combo boxes must have been placed
    // before this point.
    newBox_.Attach(GetItem(g_itemNewIcon), qobject_cast<QComboBox*>(GetItem(g_itemNewAddress)));
    oldBox_.Attach(GetItem(g_itemOldIcon), qobject_cast<QComboBox*>(GetItem(g_itemOldAddress)));
    newBox_.SetTextProvider(texts);
    oldBox_.SetTextProvider(texts);
    qobject_cast<QLabel*>(GetItem(g_itemOldLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyOldAddress)));
    qobject_cast<QLabel*>(GetItem(g_itemNewLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyNewAddress)));
    qobject_cast<QLabel*>(GetItem(g_itemStateLabel))->setText(ToQString(ui::TextOfKey(texts, g_keyState)));
    // The fields end at 88 + 128 = 216 across and the state field at 62 + 56 = 118 down, so 223 by
    // 126 leaves margins of 7 and 8.
    SetContentSize({ui::DialogX(223), ui::DialogY(126)});
    // The upper bound is included: with 126 as the highest address each box gets 127 entries, 0 to
    // 126.
    for (long address = 0; address <= highestListedAddress_; ++address) {
        newBox_.AddAddress(static_cast<unsigned long>(address));
        oldBox_.AddAddress(static_cast<unsigned long>(address));
    }
}

bool CSetAddressView::IsEditable() const
{
    // Without a controller nothing can forbid editing, so the view counts as editable.
    return GetController() == nullptr || GetController()->IsEditAllowed();
}

void CSetAddressView::ClearStateText()
{
    if (auto* state = qobject_cast<QPlainTextEdit*>(GetItem(g_itemState)))
        state->clear();
}

// Copies the box's number into the stored address. The DTM's last answer is cleared only when the
// number differs, so storing the same choice again keeps the answer on display.
void CSetAddressView::Store(ui::CCustomComboBoxControl& box, long& stored)
{
    // A text that cannot be converted leaves the stored address and the state text untouched.
    try {
        const long value = CConversions::to_long(box.GetText(), 10);
        if (value != stored)
            ClearStateText();
        stored = value;
    } catch (...) {
    }
}

void CSetAddressView::OnValueAccepted(int id)
{
    if (id == g_oldBoxId)
        Store(oldBox_, oldAddress_);
    else if (id == g_newBoxId)
        Store(newBox_, newAddress_);
}

// Decides about Set from both boxes, whichever one reported; the id is not used. An invalid report
// switches Set off at once. With 5 chosen as the old address and nothing as the new one, 5 is
// stored and Set stays disabled.
void CSetAddressView::OnValueState(int, bool valid)
{
    auto enableSet = [this](bool enable) {
        if (GetController() != nullptr && GetController()->GetActionArea() != nullptr)
            GetController()->GetActionArea()->EnableButton(g_actionSet, enable);
    };
    if (!valid) {
        enableSet(false);
        return;
    }
    // Both results are taken before either is used, so an invalid old address does not keep a
    // valid new one from being stored.
    const bool oldValid = oldBox_.Validate();
    const bool newValid = newBox_.Validate();
    if (oldValid)
        Store(oldBox_, oldAddress_);
    if (newValid)
        Store(newBox_, newAddress_);
    enableSet(IsEditable() && communicating_ && oldValid && newValid);
}

void CSetAddressView::Activate()
{
    CApplicationViewBase::Activate();
    RefreshControls();
}

void CSetAddressView::RefreshControls()
{
    CApplicationViewBase::RefreshControls();
    const bool enable = IsEditable() && communicating_;
    oldBox_.Enable(enable);
    newBox_.Enable(enable);
    // Passing the permission as the validity switches Set off when editing is barred, and
    // otherwise has both boxes validated again.
    OnValueState(g_newBoxId, enable);
}

void CSetAddressView::OnNotify(int32_t id, const std::u16string& text)
{
    switch (id) {
    case osmarel::g_notifySetOnlineAddressResult:
    case g_notifySetAddressResultReserved:
        // The text is set before OnValueState stores the boxes again. After sending 5 and 7, Store
        // compares 5 with 5 and 7 with 7, finds no change and leaves this answer standing.
        if (auto* state = qobject_cast<QPlainTextEdit*>(GetItem(g_itemState)))
            state->setPlainText(ToQString(text));
        OnValueState(g_oldBoxId, true);
        break;
    case osmarel::g_notifyCommunicationEstablished:
        communicating_ = true;
        RefreshControls();
        break;
    case osmarel::g_notifyCommunicationReleased:
        communicating_ = false;
        RefreshControls();
        break;
    default:
        break;
    }
}

void CSetAddressView::SetAddress()
{
    // Set goes off before the command is sent, so a second click cannot repeat it while the answer
    // is awaited; OnNotify enables it again.
    OnValueState(g_oldBoxId, false);
    ClearStateText();
    // Throws, so the call below is not reached with a null pointer.
    if (!setting_)
        _com_issue_error(E_POINTER);
    // Sends the stored numbers, not the box texts. Both start at -1, and Set is enabled only after
    // both boxes were found valid and passed to Store.
    setting_->SetOnlineAddress(oldAddress_, newAddress_);
}

} // namespace dantrevo
