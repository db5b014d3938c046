/*
 * Runs a one-line edit with label, icon and unit that is filled from an XML element, validated,
 * and reported to the controller when the user has changed it; a plain static text control follows
 * at the end. Create builds the windows or Attach borrows a dialog's, and HookEdit then routes
 * keys, focus losses, changes and pastes to the control. Enter or a focus loss calls Commit, which
 * passes the text through EventText and the validator into one event. While a load runs,
 * eventsBlocked_ keeps Commit and OnChange from acting on the text being set.
 */
#include "implementation/uiframework/controls/TextControl.h"

#include "implementation/uiframework/controls/FdtEdit.h"
#include "implementation/uiframework/core/Choice.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/ValidatorFactory.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/com/ComError.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRect>

namespace uiframework {

namespace {

// The character a key press types, as the edit would receive it: its text, or a control code for
// Ctrl with a letter; 0 for keys that type nothing (arrows, Delete).
char16_t TypedCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    // Ctrl with a letter gives its control code: Ctrl+V is 21 places after A, plus 1, so 22.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return static_cast<char16_t>(event.key() - Qt::Key_A + 1);
    if (text.isEmpty())
        return 0;
    const char16_t code = text.at(0).unicode();
    // Delete carries the text 0x7F but types nothing, so it counts as 0 and goes straight to the
    // edit.
    return code == 0x7F ? 0 : code;
}

// Carries the edit's messages to the control; no exception leaves it.
class EditMessages : public QObject {
public:
    explicit EditMessages(CFdtTextControl& control) : control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        try {
            switch (event->type()) {
            case QEvent::KeyPress: {
                const char16_t code = TypedCharacter(*static_cast<QKeyEvent*>(event));
                if (code == 0)
                    return false;
                // True from OnChar swallows the key, so the character never reaches the edit.
                return control_.OnChar(code);
            }
            case QEvent::KeyRelease:
                control_.OnKeyUp(static_cast<QKeyEvent*>(event)->key());
                return true;
            case QEvent::FocusOut:
                control_.OnKillFocus();
                // The edit must still see the focus loss to finish its own handling of it.
                return false;
            default:
                return false;
            }
        } catch (...) {
            ReportFailure(control_.GetController(), "text field");
            // Swallows the event whose handling failed.
            return true;
        }
    }

private:
    CFdtTextControl& control_;
};

} // namespace

CFdtTextControl::CFdtTextControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                                 bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    UseRowLayout();
}

CFdtTextControl::~CFdtTextControl()
{
    // Detach unhooks a borrowed edit, which lives on in its dialog; Destroy then deletes the
    // windows the control made itself. Each does nothing in the other's case.
    Detach();
    Destroy();
}

QLineEdit* CFdtTextControl::GetEdit() const
{
    if (attachedEdit_ != nullptr)
        return attachedEdit_;
    return edit_;
}

void CFdtTextControl::HookEdit()
{
    QLineEdit* edit = GetEdit();
    if (edit == nullptr)
        return;
    // The filter is also the context object of the connection below, so replacing or deleting it
    // ends the change notifications as well.
    filter_ = std::make_unique<EditMessages>(*this);
    edit->installEventFilter(filter_.get());
    QObject::connect(edit, &QLineEdit::textChanged, filter_.get(), [this] {
        RunGuarded(GetController(), "text field", [this] { OnChange(); });
    });
    // A plain QLineEdit has no paste filter and keeps its standard paste.
    if (auto* own = dynamic_cast<CFdtEdit*>(edit))
        own->SetPasteFilter([this] { return OnPaste(); });
}

void CFdtTextControl::Create()
{
    if (attached_)
        return;
    CreateLabelAndIcon();
    if (autoSize_) {
        // Ten characters with a W measuring 12 need 10 * 12 + 6 = 126. A value area that is
        // already wider stays as it is.
        const int width = stringLength_ * MeasureTextWidth(u"W") + 6;
        if (static_cast<unsigned>(valueWidth_) < static_cast<unsigned>(width))
            valueWidth_ = width;
    }
    QWidget* parent = ViewWindow();
    auto* edit = new CFdtEdit(parent);
    edit->setGeometry(ValueLeft(), 0, valueWidth_, valueHeight_);
    edit->setFocusPolicy(Qt::StrongFocus);
    if (stringLength_ >= 0)
        edit->setMaxLength(stringLength_);
    edit->show();
    // Must be set before HookEdit, which finds the edit through GetEdit.
    edit_ = edit;
    CreateUnit();
    HookEdit();
}

bool CFdtTextControl::Attach(QWidget* label, QWidget* icon, QLineEdit* edit, QWidget* unit)
{
    // From here on Create and Destroy return at once, so the dialog keeps its windows.
    attached_ = true;
    label_ = label;
    icon_ = icon;
    if (edit != nullptr) {
        // An edit that the dialog locked stays locked, because Refresh leaves a read-only control
        // alone.
        if (edit->isReadOnly() || !edit->isEnabled())
            readOnly_ = true;
        attachedEdit_ = edit;
        HookEdit();
        // A length set before the edit was attached is applied now, also to the text already in
        // it.
        if (stringLength_ >= 0) {
            edit->setMaxLength(stringLength_);
            Truncate();
        }
    }
    unit_ = unit;
    return unit != nullptr;
}

void CFdtTextControl::Detach()
{
    if (!attached_ || attachedEdit_ == nullptr)
        return;
    if (filter_ != nullptr) {
        // The edit may outlive this control, so neither the filter nor the change connection may
        // stay behind on it.
        attachedEdit_->removeEventFilter(filter_.get());
        QObject::disconnect(attachedEdit_, nullptr, filter_.get(), nullptr);
    }
    attachedEdit_ = nullptr;
}

void CFdtTextControl::Destroy()
{
    if (attached_)
        return;
    // The guarded pointers are null when the parent window has already deleted its children, which
    // makes these deletes harmless.
    delete label_.data();
    delete icon_.data();
    delete unit_.data();
    delete edit_.data();
    filter_.reset();
}

void CFdtTextControl::SetLabel(const std::u16string& label)
{
    if (label_ != nullptr)
        SetWindowTextFrom(label_, label);
}

std::u16string CFdtTextControl::GetTypeName() { return std::u16string(layout::kTextControl); }

void CFdtTextControl::SetUnit(const std::u16string& unit)
{
    if (unit_ != nullptr)
        SetWindowTextFrom(unit_, unit);
}

void CFdtTextControl::SetValidator(std::unique_ptr<IValidator> validator) { validator_ = std::move(validator); }

std::vector<QWidget*> CFdtTextControl::GetWindows() { return {label_, icon_, GetEdit(), unit_}; }

QRect CFdtTextControl::GetBoundingRect() { return BoundingRectOf(GetWindows()); }




void CFdtTextControl::Truncate()
{
    QLineEdit* edit = GetEdit();
    if (stringLength_ < 0 || edit == nullptr || edit->text().size() <= stringLength_)
        return;
    // With a length of 4, ABCDEF becomes ABCD and the cursor goes behind the D.
    edit->setText(edit->text().left(stringLength_));
    edit->setCursorPosition(stringLength_);
}

void CFdtTextControl::SetStringLength(int length)
{
    // A negative length is ignored, so a limit once set cannot be removed this way.
    if (length < 0)
        return;
    stringLength_ = length;
    if (QLineEdit* edit = GetEdit()) {
        edit->setMaxLength(length);
        Truncate();
    }
}

void CFdtTextControl::Show(bool visible)
{
    for (QWidget* window : {static_cast<QWidget*>(GetEdit()), label_.data(), unit_.data(), icon_.data()})
        if (window != nullptr)
            window->setVisible(visible);
}

void CFdtTextControl::Refresh()
{
    // A read-only control is never unlocked by the data.
    if (!readOnly_)
        if (QLineEdit* edit = GetEdit())
            edit->setReadOnly(!IsEnabled());
}

bool CFdtTextControl::Validate()
{
    // Without a validator each text counts as valid.
    if (validator_ == nullptr)
        return true;
    QLineEdit* edit = GetEdit();
    const std::u16string text = edit != nullptr ? edit->text().toStdU16String() : std::u16string();
    if (validator_->Validate(text)) {
        validationMessage_.clear();
        return true;
    }
    // Kept for UpdateStatus, which shows it with the failed state.
    validationMessage_ = validator_->GetErrorText();
    return false;
}

void CFdtTextControl::UpdateStatus()
{
    // A value that is unavailable or still refreshing is not checked and counts as valid.
    const bool valid = available_ && !refreshing_ ? Validate() : true;
    ShowStatusOfState(true, valid, validationMessage_);
}

void CFdtTextControl::LoadControlData(const msxml::XmlNode& element)
{
    CBlockEvents blocked(eventsBlocked_);
    try {
        refreshing_ = false;
        // The new validator is in place before the new text, so the status update at the end
        // checks the text against the rules of the same element.
        SetValidator(GetValidatorFactory().CreateValidator(
            element, controller_ != nullptr ? controller_->GetTextProvider() : nullptr,
            controller_ != nullptr ? controller_->GetCustomValidatorFactory() : nullptr));
        ReadAvailable(element);
        if (element.selectSingleNode("./@value"))
            if (QLineEdit* edit = GetEdit()) {
                edit->setText(ToQString(ReadXPathValue(element, "./@value", u"")));
                // A loaded value is no user entry; without the mark Commit will not send it back.
                edit->setModified(false);
            }
        ReadSemanticError(element);
        ReadUnit(element, unit_);
        ReadLabel(element, label_);
        ReadTooltip(element, label_);
        ReadRefreshing(element);
        ReadEnabled(element);
        // Follows ReadEnabled because it takes the edit's lock from IsEnabled.
        Refresh();
        ReadModified(element);
        if (element.selectSingleNode("./@stringLength"))
            SetStringLength(CConversions::to_long(ReadXPathValue(element, "./@stringLength", u""), 10));
        Show(ReadVisible(element));
        // OnChange was held off during the load, so the status is brought up to date here, once
        // the fields are read.
        UpdateStatus();
    } catch (...) {
        // The steps before the error stay; the load ends here.
    }
}

void CFdtTextControl::Commit()
{
    QLineEdit* edit = GetEdit();
    // The modified mark is set by user editing, so leaving an untouched field sends nothing.
    if (controller_ == nullptr || eventsBlocked_ || edit == nullptr || !edit->isModified())
        return;
    const std::u16string windowText = edit->text().toStdU16String();
    // Cleared before the event goes out, so a focus loss while it is handled does not send the
    // text twice.
    edit->setModified(false);
    const std::optional<std::u16string> text = EventText(windowText);
    // A derived control can hold the text back, as the numeric one does for a hexadecimal entry
    // that does not convert.
    if (!text)
        return;
    // Checks the text in the window, not the converted one: a hexadecimal 1F is validated as 1F
    // though 31 is sent. An invalid text is sent too, with the flag false.
    const bool valid = Validate();
    CTextDataSetEvent event(viewId_, controlId_, tag_, *text, valid);
    FireControlEvent(event);
    if (event.IsRejected())
        UpdateStatus();
}

void CFdtTextControl::OnKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Commit();
        UpdateStatus();
    }
}

void CFdtTextControl::OnKillFocus()
{
    Commit();
    UpdateStatus();
}

void CFdtTextControl::OnChange()
{
    // Typing refreshes the status at once but commits nothing; that waits for Enter or the focus
    // loss.
    if (!eventsBlocked_)
        UpdateStatus();
}

CFdtStaticTextControl::CFdtStaticTextControl(int32_t controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    // Create takes the label's size from these two values.
    valueWidth_ = 400;
    valueHeight_ = 20;
}

CFdtStaticTextControl::~CFdtStaticTextControl() { Destroy(); }

void CFdtStaticTextControl::Create()
{
    auto* label = new QLabel(ViewWindow());
    label->setGeometry(0, 0, valueWidth_, valueHeight_);
    label->show();
    window_ = label;
}

void CFdtStaticTextControl::Destroy() { delete window_.data(); }

void CFdtStaticTextControl::SetLabel(const std::u16string& label) { SetWindowTextFrom(window_, label); }

std::vector<QWidget*> CFdtStaticTextControl::GetWindows() { return {window_.data()}; }

std::u16string CFdtStaticTextControl::GetTypeName() { return std::u16string(layout::kStaticTextControl); }

void CFdtStaticTextControl::LoadControlData(const msxml::XmlNode& element)
{
    // A null element raises a COM error to the caller, whereas the text control's load swallows
    // its errors.
    if (!element)
        _com_issue_error(E_POINTER);
    // An element without a label attribute leaves the shown text alone.
    if (element.selectSingleNode("./@label"))
        SetLabel(ReadXPathValue(element, "./@label", u""));
}


} // namespace uiframework
