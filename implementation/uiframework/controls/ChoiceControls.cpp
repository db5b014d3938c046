/*
 * Implements three controls in which the user picks from given entries: a combo box, a column of
 * option buttons and a column of check boxes. Create makes the Qt widgets, LoadControlData takes
 * the state from an XML element, and a user's pick goes to the controller as an event. While data
 * is loading, eventsBlocked_ is set, so that loaded values are not reported as input. The two
 * button groups build their widgets from the entries present at Create, so these have to be set
 * before it; the combo box refills its list whenever its choices change.
 */
#include "implementation/uiframework/controls/ChoiceControls.h"

#include "implementation/uiframework/core/ControlAttributes.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/Validator.h"
#include "implementation/uiframework/core/ValidatorFactory.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/frame/QtText.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace uiframework {

namespace {

// Runs a user-input handler of a control; no exception leaves a Qt slot.
template <class F>
void Guarded(IUIController* controller, F&& handler)
{
    RunGuarded(controller, "choice", std::forward<F>(handler));
}

// Deletes the widget if it still exists. When its parent has deleted it already, the QPointer is
// null and the delete does nothing, as it does on a second call.
void Delete(QPointer<QWidget>& window)
{
    delete window.data();
    window = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------- combo box

CFdtComboBoxControl::CFdtComboBoxControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                                         bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    UseRowLayout();
}

CFdtComboBoxControl::~CFdtComboBoxControl()
{
    // Attached windows belong to whoever made them and stay; only widgets made by Create are
    // deleted. For an attached combo box the connection ends with receiver_.
    if (!attached_)
        Destroy();
}

void CFdtComboBoxControl::Create()
{
    CreateLabelAndIcon();
    QWidget* parent = ViewWindow();
    auto* combo = new QComboBox(parent);
    combo->setGeometry(ValueLeft(), 0, valueWidth_, valueHeight_);
    combo->setMaxVisibleItems(kDropDownRows);
    combo->show();
    combo_ = combo;
    CreateUnit();
    // The context object of the connection below. The lambda holds this, so it must not run after
    // the control is gone; deleting the receiver disconnects it even if the combo box lives on.
    receiver_ = std::make_unique<QObject>();
    // Qt raises activated for a pick by the user, also when the same entry is picked again, but
    // not for setCurrentIndex. Loading a value therefore does not come back through here.
    QObject::connect(combo, &QComboBox::activated, receiver_.get(),
                     [this](int index) { Guarded(GetController(), [&] { OnSelectionChange(index); }); });
    // Choices set before Create found no combo box to go into, so they are shown now.
    FillList();
}

void CFdtComboBoxControl::Attach(QWidget* label, QWidget* icon, QComboBox* combo, QWidget* unit)
{
    attached_ = true;
    label_ = label;
    icon_ = icon;
    combo_ = combo;
    if (combo != nullptr) {
        // Refresh skips a read-only control, so data loaded later does not enable a combo box that
        // was disabled when it was attached.
        if (!combo->isEnabled())
            readOnly_ = true;
        combo->setMaxVisibleItems(kDropDownRows);
        // Replacing the receiver also ends the connection to a combo box attached earlier.
        receiver_ = std::make_unique<QObject>();
        QObject::connect(combo, &QComboBox::activated, receiver_.get(),
                         [this](int index) { Guarded(GetController(), [&] { OnSelectionChange(index); }); });
    }
    unit_ = unit;
}

void CFdtComboBoxControl::Destroy()
{
    // Goes first, so that no signal from a widget being deleted reaches the control.
    receiver_.reset();
    Delete(label_);
    Delete(icon_);
    Delete(unit_);
    // No reset is needed: the QPointer turns null when the widget is deleted.
    delete combo_.data();
}

void CFdtComboBoxControl::SetLabel(const std::u16string& label) { SetWindowTextFrom(label_, label); }
std::u16string CFdtComboBoxControl::GetTypeName() { return std::u16string(layout::kComboBoxControl); }
void CFdtComboBoxControl::SetUnit(const std::u16string& unit) { SetWindowTextFrom(unit_, unit); }

void CFdtComboBoxControl::SetChoices(const CChoiceCollection& choices)
{
    choices_.Assign(choices);
    FillList();
}

// Puts the captions into the combo box in the order of choices_, so that a list position is also
// an index into choices_; OnSelectionChange relies on this. Without a combo box it does nothing.
void CFdtComboBoxControl::FillList()
{
    if (combo_ == nullptr)
        return;
    // Clearing and adding entries moves the current index; the blocker keeps these steps from
    // being signalled.
    const QSignalBlocker quiet(combo_);
    combo_->clear();
    for (int i = 0; i < choices_.GetCount(); ++i)
        combo_->addItem(ToQString(choices_.GetAt(i).GetCaption()));
    // Qt makes the first entry added to an empty combo box the current one. Without this line the
    // first choice would look picked although no value was loaded.
    combo_->setCurrentIndex(-1);
}

// An entry is null where the control has no such window, for example when Attach was given none.
std::vector<QWidget*> CFdtComboBoxControl::GetWindows() { return {label_, icon_, combo_, unit_}; }

void CFdtComboBoxControl::Refresh()
{
    if (!readOnly_ && combo_ != nullptr)
        combo_->setEnabled(IsEnabled());
}




// Reads the choices before the value, because the value is a tag that is looked up in them. The
// status is updated last, once everything it depends on has been read.
void CFdtComboBoxControl::LoadControlData(const msxml::XmlNode& element)
{
    CBlockEvents blocked(eventsBlocked_);
    if (element.selectSingleNode(".//ChoiceCollection")) {
        const CChoiceCollection choices = GetChoiceList(element);
        // Equal choices leave the list as it is, which spares rebuilding it on each load. An
        // element without a ChoiceCollection keeps the present choices as well.
        if (!(choices == choices_)) {
            choices_.Assign(choices);
            FillList();
        }
    }
    ReadAvailable(element);
    // Stays -1 when the element has no value, and the combo box then shows no entry. Otherwise it
    // is the position of the tag: the tag of the third choice gives 2.
    int shown = -1;
    if (element.selectSingleNode("./@value"))
        shown = choices_.FindByTag(ReadXPathValue(element, "./@value", u""));
    if (combo_ != nullptr) {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(shown);
    }
    ReadSemanticError(element);
    ReadTooltip(element, label_);
    ReadUnit(element, unit_);
    ReadLabel(element, label_);
    ReadRefreshing(element);
    ReadEnabled(element);
    Refresh();
    const bool visible = ReadVisible(element);
    // The cast gives the list a single element type, as combo_ alone is not a pointer to QWidget.
    for (QWidget* window : {static_cast<QWidget*>(combo_.data()), label_.data(), unit_.data(), icon_.data()})
        if (window != nullptr)
            window->setVisible(visible);
    ReadModified(element);
    UpdateStatus();
}

void CFdtComboBoxControl::UpdateStatus() { ShowStatusOfState(true); }

// Reports the choice together with its position. Nothing is compared with the earlier pick, so
// picking the same entry again fires another event. Without a controller only the status is
// updated.
void CFdtComboBoxControl::OnSelectionChange(int index)
{
    if (eventsBlocked_)
        return;
    if (controller_ != nullptr) {
        CComboBoxSetEvent event(viewId_, controlId_, tag_, choices_.GetAt(index), index);
        FireControlEvent(event);
    }
    UpdateStatus();
}

// ------------------------------------------------------------------------------- option group

CFdtOptionControl::CFdtOptionControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                                     bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    labelWidth_ = g_labelWidth;
    labelHeight_ = 32;
    iconToValueGap_ = 10;
    valueWidth_ = 160;
    valueHeight_ = 16;
}

CFdtOptionControl::~CFdtOptionControl()
{
    // The group is both sender and context of the click connection, so deleting it first means
    // that no click reaches the control while its buttons go.
    group_.reset();
    for (auto& button : buttons_)
        delete button.data();
    Delete(label_);
    Delete(icon_);
}

// Makes one button per choice, with the choice's tag in the button and its position as the id in
// the group. The choices have to be set by now, since later ones get no buttons.
void CFdtOptionControl::Create()
{
    CreateLabelAndIcon();
    group_ = std::make_unique<QButtonGroup>();
    group_->setExclusive(true);
    QObject::connect(group_.get(), &QButtonGroup::buttonClicked, group_.get(),
                     [this](QAbstractButton* button) { Guarded(GetController(), [&] { OnButtonClicked(button); }); });
    // The buttons form a column. With a height of 16 and a spacing of 10 they stand at 0, 26 and
    // 52.
    int y = 0;
    for (int i = 0; i < choices_.GetCount(); ++i) {
        auto* button = new COptionButton(ToQString(choices_.GetAt(i).GetCaption()), choices_.GetAt(i).GetTag(), this,
                                         ViewWindow());
        button->setGeometry(ValueLeft(), y, valueWidth_, valueHeight_);
        // Strong focus accepts the Tab key and a click, click focus the click alone, so the group
        // starts out as one stop in the tab order.
        button->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        group_->addButton(button, i);
        button->show();
        buttons_.emplace_back(button);
        y += spacing_ + valueHeight_;
    }
    CheckSelected();
}

// Leaves the widgets in place; the destructor deletes them.
void CFdtOptionControl::Destroy() {}
void CFdtOptionControl::SetLabel(const std::u16string& label) { SetWindowTextFrom(label_, label); }
std::u16string CFdtOptionControl::GetTypeName() { return std::u16string(layout::kOptionControl); }

void CFdtOptionControl::SetChoices(const CChoiceCollection& choices)
{
    choices_.Assign(choices);
    // FindByTag is called for its effect: it makes the found entry the selected one, which
    // CheckSelected and the events read through GetSelected.
    if (choices_.GetSelectedIndex() < 0)
        choices_.FindByTag(choices_.GetAt(0).GetTag());
}

// Brings the buttons in line with the selected choice by comparing tags. setChecked does not raise
// buttonClicked, so no event follows from it.
void CFdtOptionControl::CheckSelected()
{
    const std::u16string selected = choices_.GetSelected().GetTag();
    if (group_ != nullptr)
        group_->setExclusive(false);  // so that no button may be checked
    for (auto& button : buttons_)
        if (button != nullptr)
            button->setChecked(button->GetTag() == selected);
    if (group_ != nullptr)
        group_->setExclusive(true);
}

void CFdtOptionControl::EnableButtons(bool enable)
{
    for (auto& button : buttons_)
        if (button != nullptr)
            button->setEnabled(enable);
}

std::vector<QWidget*> CFdtOptionControl::GetWindows()
{
    std::vector<QWidget*> windows{label_, icon_};
    windows.insert(windows.end(), buttons_.begin(), buttons_.end());
    return windows;
}

void CFdtOptionControl::Refresh()
{
    if (!readOnly_)
        EnableButtons(IsEnabled());
}





// Moves the selection among the existing choices; the choices themselves are not read from the
// element. Without a value the first one is selected, as in SetChoices.
void CFdtOptionControl::LoadControlData(const msxml::XmlNode& element)
{
    CBlockEvents blocked(eventsBlocked_);
    ReadTooltip(element, label_);
    ReadLabel(element, label_);
    ReadAvailable(element);
    ReadSemanticError(element);
    ReadModified(element);
    ReadRefreshing(element);
    if (element.selectSingleNode("./@value"))
        choices_.FindByTag(ReadXPathValue(element, "./@value", u""));
    else
        choices_.FindByTag(choices_.GetAt(0).GetTag());
    CheckSelected();
    ReadEnabled(element);
    Refresh();
    UpdateStatus();
}

void CFdtOptionControl::UpdateStatus() { ShowStatusOfState(false); }

void CFdtOptionControl::OnButtonClicked(QAbstractButton* button)
{
    auto* option = dynamic_cast<COptionButton*>(button);
    if (option == nullptr || !option->isChecked())
        return;
    const std::u16string tag = option->GetTag();
    // A click on the button that is selected already changes nothing and is not reported.
    if (tag == choices_.GetSelected().GetTag())
        return;
    // Selected before the event is made, because the event takes its choice from GetSelected. The
    // selection moves even when there is no controller to tell.
    choices_.FindByTag(tag);
    if (controller_ != nullptr && !eventsBlocked_) {
        COptionSetEvent event(viewId_, controlId_, tag_, choices_.GetSelected());
        FireControlEvent(event);
    }
    UpdateStatus();
}

// ---------------------------------------------------------------------- bit-enumerated group

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int32_t controlId, IApplicationView* view,
                                                   IUIController* controller, bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    labelWidth_ = g_labelWidth;
    labelHeight_ = 32;
    iconToValueGap_ = 10;
    valueHeight_ = 16;
}

CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl()
{
    // Each click connection has its box as sender and context, so it ends with the box and the
    // lambda cannot run on a deleted control.
    for (auto& box : boxes_)
        delete box.data();
    Delete(label_);
    Delete(icon_);
}

// Measures all captions first, because every box gets the width of the widest one, and only then
// makes the boxes.
void CFdtBitEnumeratedControl::Create()
{
    CreateLabelAndIcon();
    widestCaption_ = 0;
    for (int i = 0; i < enumerators_.GetCount(); ++i)
        widestCaption_ = std::max(widestCaption_, MeasureTextWidth(enumerators_.GetAt(i).GetCaption()));
    // Boxes of an earlier Create are removed, so that position i in boxes_ remains the position of
    // its enumerator.
    for (auto& box : boxes_)
        delete box.data();
    boxes_.clear();
    int y = 0;
    for (int i = 0; i < enumerators_.GetCount(); ++i) {
        const CBitEnumerator& enumerator = enumerators_.GetAt(i);
        auto* box = new QCheckBox(ToQString(enumerator.GetCaption()), ViewWindow());
        // With a widest caption of 100, each box is 125 wide.
        box->setGeometry(ValueLeft(), y, widestCaption_ + 25, valueHeight_);
        box->show();
        // setChecked does not raise clicked, so UpdateCheckBoxes does not come back through here.
        // The position is captured by value, as the loop variable is gone when the click arrives.
        QObject::connect(box, &QCheckBox::clicked, box, [this, i] { Guarded(GetController(), [&] { OnCheckBoxClicked(i); }); });
        if (!enumerator.GetTooltip().empty() && view_ != nullptr)
            view_->SetToolTip(box, enumerator.GetTooltip());
        boxes_.emplace_back(box);
        y += spacing_ + valueHeight_;
    }
}

// As in the option group, the widgets stay until the destructor runs.
void CFdtBitEnumeratedControl::Destroy() {}

void CFdtBitEnumeratedControl::SetLabel(const std::u16string& label)
{
    if (label_ != nullptr)
        SetWindowTextFrom(label_, label);
}

std::u16string CFdtBitEnumeratedControl::GetTypeName() { return std::u16string(layout::kBitEnumeratedControl); }

void CFdtBitEnumeratedControl::SetValidator(std::unique_ptr<IValidator> validator)
{
    validator_ = std::move(validator);
}

void CFdtBitEnumeratedControl::EnableCheckBoxes(bool enable)
{
    for (auto& box : boxes_)
        if (box != nullptr)
            box->setEnabled(enable);
}

std::vector<QWidget*> CFdtBitEnumeratedControl::GetWindows()
{
    std::vector<QWidget*> windows{label_, icon_};
    windows.insert(windows.end(), boxes_.begin(), boxes_.end());
    return windows;
}

void CFdtBitEnumeratedControl::Refresh()
{
    if (!readOnly_)
        EnableCheckBoxes(IsEnabled());
}





// Checks a box when all bits of its mask are set in the value. With the value 6, the masks 4 and 6
// are checked, while 12 is not, since only one of its two bits is set. A mask of 0 matches any
// value.
void CFdtBitEnumeratedControl::UpdateCheckBoxes()
{
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const uint32_t mask = enumerators_.GetAt(static_cast<int>(i)).GetMask();
        if (boxes_[i] != nullptr)
            boxes_[i]->setChecked((mask & value_) == mask);
    }
}

// Checks value_ and keeps validationMessage_ in step: empty for a valid value, the validator's
// text otherwise. Without a validator every value is valid. Because of the signed form, 4294967295
// is checked as -1.
bool CFdtBitEnumeratedControl::ValidateValue()
{
    if (validator_ == nullptr) {
        validationMessage_.clear();
        return true;
    }
    // The validators take the value as a signed 32-bit number.
    if (validator_->Validate(CConversions::from_int64(static_cast<int32_t>(value_)))) {
        validationMessage_.clear();
        return true;
    }
    validationMessage_ = validator_->GetErrorText();
    return false;
}

void CFdtBitEnumeratedControl::LoadControlData(const msxml::XmlNode& element)
{
    CBlockEvents blocked(eventsBlocked_);
    // Made anew from each element and before the value is read, so that UpdateStatus at the end
    // judges the new value by the new rules. Without a controller the factory gets null for both
    // providers.
    SetValidator(GetValidatorFactory().CreateValidator(
        element, controller_ != nullptr ? controller_->GetTextProvider() : nullptr,
        controller_ != nullptr ? controller_->GetCustomValidatorFactory() : nullptr));
    ReadTooltip(element, label_);
    ReadLabel(element, label_);
    ReadRefreshing(element);
    // Only the text 0 makes the control unavailable, and its value is then reset to 0. A missing
    // attribute counts as available.
    if (element.selectSingleNode("./@available") && ReadXPathValue(element, "./@available", u"") == u"0") {
        available_ = false;
        value_ = 0;
        UpdateCheckBoxes();
    } else {
        available_ = true;
    }
    if (available_ && element.selectSingleNode("./@value")) {
        try {
            // Assigned only after the conversion has succeeded, so value and boxes change together
            // or not at all.
            value_ = CConversions::to_unsigned_long(ReadXPathValue(element, "./@value", u""), 10);
            UpdateCheckBoxes();
        } catch (const std::exception&) {
            // Not a decimal unsigned number: the value stays.
        }
    }
    if (element.selectSingleNode("./@inconsistentFlag"))
        SetSemanticError(ReadXPathValue(element, "./@inconsistentFlag", u""));
    else
        ClearSemanticError();
    ReadEnabled(element);
    Refresh();
    ReadModified(element);
    ReadRefreshing(element);
    UpdateStatus();
}

void CFdtBitEnumeratedControl::UpdateStatus()
{
    // A value that is unavailable or still refreshing counts as valid, and the validator is not
    // asked.
    const bool valid = available_ && !refreshing_ ? ValidateValue() : true;
    ShowStatusOfState(true, valid, validationMessage_);
}

// Works out the new value from the old one and the clicked box, stores it and reports it.
void CFdtBitEnumeratedControl::OnCheckBoxClicked(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= boxes_.size() || boxes_[static_cast<size_t>(index)] == nullptr)
        return;
    const uint32_t mask = enumerators_.GetAt(index).GetMask();
    // Checking sets all bits of the mask and unchecking clears them; other bits stay. From 5,
    // checking mask 2 gives 7, and unchecking mask 4 then gives 3.
    const uint32_t value = boxes_[static_cast<size_t>(index)]->isChecked() ? (value_ | mask) : (value_ & ~mask);
    if (value != value_) {
        value_ = value;
        if (controller_ != nullptr && !eventsBlocked_) {
            const bool valid = ValidateValue();
            // An invalid value is stored and sent too, with the flag telling the controller. It
            // travels as an int, so a value with bit 31 set arrives as a negative number.
            CBitEnumSetEvent event(viewId_, controlId_, tag_, static_cast<int>(value_), valid);
            FireControlEvent(event);
        }
    }
    UpdateStatus();
}

} // namespace uiframework
