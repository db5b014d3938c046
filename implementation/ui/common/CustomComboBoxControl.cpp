/*
 * Turns the events of an editable combo box into checked values for an owner. Qt events and
 * signals reach the On... handlers through Receiver; these set text_, the text under judgement,
 * and then either commit it or only refresh the status. Validate compares text_ with the list, and
 * UpdateStatus shows the result and reports it to the callback. Attach has to come first, since
 * without a combo box no text counts as listed.
 */
#include "implementation/ui/common/CustomComboBoxControl.h"

#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/views/ApplicationViews.h"
#include "implementation/uiframework/frame/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {
namespace {

// Passes the combo box's focus loss, Enter in its edit field and the list's drop-down to the box.
class Receiver : public QObject {
public:
    explicit Receiver(CCustomComboBoxControl* box) : box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Stays false when Filter is left by an exception the guard handles, so the event still
        // goes on to the watched window.
        bool consumed = false;
        uiframework::RunGuarded(box_->GetController(), "address box",
                                [&] { consumed = Filter(watched, event); });
        return consumed;
    }

private:
    bool Filter(QObject* watched, QEvent* event)
    {
        if (event->type() == QEvent::FocusOut && watched == box_->GetComboBox())
            box_->OnKillFocus();
        else if (event->type() == QEvent::KeyPress) {
            // Enter confirms the typed text here, once (the combo box would otherwise pick a
            // matching entry on its own as well).
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                box_->OnEnter();
                return true;
            }
        } else if (event->type() == QEvent::Show && box_->GetComboBox() != nullptr &&
                   watched == box_->GetComboBox()->view()->window()) {
            box_->OnDropDown();
        }
        // Focus loss and the list's appearance are only observed; the combo box needs both events
        // for its own work.
        return false;
    }

    CCustomComboBoxControl* box_;
};

} // namespace

CCustomComboBoxControl::CCustomComboBoxControl(CCustomComboBoxCallbackBase* callback,
                                               uiframework::IApplicationView* toolTipOwner, int id)
    : callback_(callback), toolTipOwner_(toolTipOwner), id_(id)
{
}

CCustomComboBoxControl::~CCustomComboBoxControl()
{
    // combo_ turns null by itself when the view destroys the widget first, and then there is
    // nothing to detach from.
    if (combo_ != nullptr && receiver_ != nullptr) {
        combo_->removeEventFilter(receiver_.get());
        if (combo_->lineEdit() != nullptr)
            combo_->lineEdit()->removeEventFilter(receiver_.get());
        combo_->view()->window()->removeEventFilter(receiver_.get());
        QObject::disconnect(combo_, nullptr, receiver_.get(), nullptr);
    }
}

uiframework::IUIController* CCustomComboBoxControl::GetController() const
{
    auto* view = dynamic_cast<uiframework::CApplicationViewBase*>(toolTipOwner_);
    return view != nullptr ? view->GetController() : nullptr;
}

void CCustomComboBoxControl::Attach(QWidget* icon, QComboBox* combo)
{
    // Set even without a combo box: IsAttached tells that Attach was called, and the other methods
    // test combo_ themselves.
    attached_ = true;
    icon_ = icon;
    if (combo == nullptr)
        return;
    combo_ = combo;
    // Must precede the use of lineEdit() below, which is null while the combo box isn't editable.
    combo->setEditable(true);
    // Typed text must not enter the list by itself, or Validate would then find it there and
    // accept it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    receiver_ = std::make_unique<Receiver>(this);
    combo->installEventFilter(receiver_.get());
    combo->lineEdit()->installEventFilter(receiver_.get());
    combo->view()->window()->installEventFilter(receiver_.get());
    // The receiver is the context object of both connections, so they end with it and never call
    // into a destroyed box. activated comes only from the user's choice, which is why SelectIndex
    // calls OnSelChange itself.
    QObject::connect(combo, &QComboBox::activated, receiver_.get(), [this](int) {
        uiframework::RunGuarded(GetController(), "address box", [this] { OnSelChange(); });
    });
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, receiver_.get(), [this] {
        uiframework::RunGuarded(GetController(), "address box", [this] { OnEditChange(); });
    });
}

int CCustomComboBoxControl::AddAddress(unsigned long value)
{
    if (combo_ == nullptr)
        return -1;
    const QSignalBlocker quiet(combo_);
    // Adding never selects: a box filled without a choice stays empty (Qt selects the first entry
    // added to an empty box).
    const int selected = combo_->currentIndex();
    combo_->addItem(QString::number(value), QVariant::fromValue(static_cast<qulonglong>(value)));
    if (selected < 0) {
        combo_->setCurrentIndex(-1);
        combo_->setEditText({});
    }
    return combo_->count() - 1;
}

void CCustomComboBoxControl::ResetContent()
{
    if (combo_ == nullptr)
        return;
    const QSignalBlocker quiet(combo_);
    combo_->clear();
}

// The signals are blocked only while the selection changes; the owner's callbacks in OnSelChange
// run with them enabled again. Index -1 leaves text_ empty, which is reported as invalid.
void CCustomComboBoxControl::SelectIndex(int index)
{
    if (combo_ == nullptr)
        return;
    {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(index);
        if (index < 0)
            combo_->setEditText({});
    }
    OnSelChange();
}

void CCustomComboBoxControl::SelectText(const std::u16string& text)
{
    if (combo_ != nullptr)
        SelectIndex(combo_->findText(uiframework::ToQString(text), Qt::MatchExactly));
}

bool CCustomComboBoxControl::Validate(std::u16string& message)
{
    // The whole text must match. With 5 and 12 listed, "12" passes, while "1" and "012" don't.
    const bool listed =
        combo_ != nullptr && combo_->findText(uiframework::ToQString(text_), Qt::MatchExactly) >= 0;
    message.clear();
    // The owner is asked only about listed values and may fill the message when it refuses one.
    if (listed)
        return callback_->ValidateValue(id_, message);
    if (textProvider_ != nullptr)
        message = textProvider_->GetTextOfKey(g_keyInvalidAddress);
    return false;
}

bool CCustomComboBoxControl::Validate()
{
    std::u16string message;
    return Validate(message);
}

void CCustomComboBoxControl::Commit()
{
    // Acceptance comes before the status, so that an owner storing the value in OnValueAccepted
    // answers IsValueModified for the new value. A commit validates twice, once here and once in
    // UpdateStatus, so ValidateValue has to bear repeated calls.
    if (Validate())
        callback_->OnValueAccepted(id_);
    UpdateStatus();
}

void CCustomComboBoxControl::UpdateStatus()
{
    std::u16string message;
    const bool valid = Validate(message);
    // Without an icon window only the display is left out; the owner still gets the state below.
    if (icon_ != nullptr) {
        if (valid && callback_->IsValueModified(id_)) {
            uiframework::CFdtControlBase::ShowSharedIcon(icon_, kIconModified);
            if (toolTipOwner_ != nullptr)
                toolTipOwner_->SetToolTip(icon_, textProvider_ != nullptr ? textProvider_->GetText(30)
                                                                          : std::u16string(u"This value is modified!"));
        } else if (valid) {
            uiframework::CFdtControlBase::ShowSharedIcon(icon_, kIconNeutral);
            if (toolTipOwner_ != nullptr)
                toolTipOwner_->RemoveToolTip(icon_);
        } else {
            uiframework::CFdtControlBase::ShowSharedIcon(icon_, kIconInvalid);
            if (toolTipOwner_ != nullptr)
                toolTipOwner_->SetToolTip(icon_, message);
        }
    }
    callback_->OnValueState(id_, valid);
}

void CCustomComboBoxControl::Enable(bool enable)
{
    if (combo_ != nullptr)
        combo_->setEnabled(enable);
}

bool CCustomComboBoxControl::IsEnabled() const { return combo_ != nullptr && combo_->isEnabled(); }

void CCustomComboBoxControl::OnSelChange()
{
    const int index = combo_ != nullptr ? combo_->currentIndex() : -1;
    // Takes the number kept as the entry's data and formats it as AddAddress does, so the text
    // matches the list entry again.
    text_ = index >= 0 ? QString::number(combo_->itemData(index).toULongLong()).toStdU16String() : std::u16string();
    Commit();
}

void CCustomComboBoxControl::OnEditChange()
{
    text_ = combo_ != nullptr ? combo_->currentText().toStdU16String() : std::u16string();
    // Typing refreshes the status but accepts nothing: on the way to "12" the text is "1" for a
    // moment, which may be a listed address too.
    UpdateStatus();
}

// Reads the edit field and not the index, because typed text needn't have moved the selection.
// Enter takes this path as well, so leaving the box afterwards commits the same text again and the
// owner gets OnValueAccepted twice.
void CCustomComboBoxControl::OnKillFocus()
{
    text_ = combo_ != nullptr ? combo_->currentText().toStdU16String() : std::u16string();
    Commit();
}

void CCustomComboBoxControl::OnEnter() { OnKillFocus(); }

void CCustomComboBoxControl::OnDropDown()
{
    if (combo_ == nullptr)
        return;
    // The list shows five rows of the selection field's height.
    QWidget* popup = combo_->view()->window();
    // Done each time the list appears, as the field's height may have changed: a field 24 pixels
    // high gives a list of 120.
    popup->resize(popup->width(), 5 * combo_->height());
}

} // namespace ui
