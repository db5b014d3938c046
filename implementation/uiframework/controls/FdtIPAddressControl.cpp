/*
 * Shows an IPv4 address as four small edits in one frame and reports it to the controller as text.
 * Loading an element fills the fields and remembers the address as shown; key and focus events
 * then reach the control through one event filter shared by the fields. Enter commits at once,
 * while a focus loss commits when the focus leaves the frame and the address differs from the
 * remembered one. Create builds the windows, whereas Attach takes over those of a dialog, which
 * the control then does not delete.
 */
#include "implementation/uiframework/controls/FdtIPAddressControl.h"

#include "implementation/uiframework/controls/FdtEdit.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/InputFilters.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/frame/QtText.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace uiframework {

namespace {

constexpr int kFieldCount = 4;

// The messages of the four address fields: digits only, "." to the next field, Enter commits,
// pastes and clipboard keys are swallowed; no exception leaves it.
class AddressFieldMessages : public QObject {
public:
    // Both references point into the control, so the filter must not outlive it.
    AddressFieldMessages(CFdtIPAddressControl& control, std::array<QPointer<CFdtEdit>, 4>& fields)
        : control_(control), fields_(fields)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        try {
            auto* field = dynamic_cast<CFdtEdit*>(watched);
            if (event->type() == QEvent::KeyPress)
                return OnKeyPress(field, *static_cast<QKeyEvent*>(event));
            if (event->type() == QEvent::KeyRelease) {
                control_.OnKeyUp(static_cast<QKeyEvent*>(event)->key());
                return false;
            }
            if (event->type() == QEvent::FocusOut) {
                // The clamp comes before the control reads the fields, so a typed 300 already
                // shows as 255 when the address is compared.
                ClampField(field);
                control_.OnFieldKillFocus(QApplication::focusWidget());
            }
        } catch (...) {
            ReportFailure(control_.GetController(), "address field");
            // True swallows the event whose handling failed, so the edit does not act on it.
            return true;
        }
        return false;
    }

private:
    static void ClampField(QLineEdit* field)
    {
        // An empty field converts to 0 and therefore stays empty here.
        if (field != nullptr && field->text().toInt() > 255)
            field->setText(QStringLiteral("255"));
    }

    int IndexOf(QObject* field) const
    {
        for (int i = 0; i < kFieldCount; ++i)
            if (fields_[static_cast<size_t>(i)] == field)
                return i;
        return -1;
    }

    bool OnKeyPress(CFdtEdit* field, const QKeyEvent& event)
    {
        // The paste shortcut is swallowed before the edit sees it; the paste filter set on each
        // field covers the context menu.
        if (event.matches(QKeySequence::Paste))
            return true;
        const QString text = event.text();
        // Keys without text and control codes such as Backspace go on to the edit, which keeps its
        // normal editing.
        if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 0x7F)
            return false;
        const QChar c = text.at(0);
        const int index = IndexOf(field);
        if (c == QLatin1Char('.')) {
            // In the last field, index 3, there is no next field, so the dot is swallowed without
            // a move.
            if (index >= 0 && index + 1 < kFieldCount && fields_[static_cast<size_t>(index + 1)] != nullptr) {
                fields_[static_cast<size_t>(index + 1)]->setFocus();
                // With the whole octet selected, the next digit replaces it instead of being added
                // to it.
                fields_[static_cast<size_t>(index + 1)]->selectAll();
            }
            return true;
        }
        // True swallows the key. isDigit also accepts digits of other scripts, such as the
        // Arabic-Indic ones, so the second test keeps the input to ASCII.
        return !c.isDigit() || c.unicode() > 127;
    }

    CFdtIPAddressControl& control_;
    std::array<QPointer<CFdtEdit>, 4>& fields_;
};

} // namespace

CFdtIPAddressControl::CFdtIPAddressControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                                           bool iconTooltips)
    : CFdtControlBase(controlId, view, controller, iconTooltips)
{
    UseRowLayout();
}

CFdtIPAddressControl::~CFdtIPAddressControl()
{
    // The filter goes first because it refers to this control and its fields; Qt drops a deleted
    // filter from the widgets it watched.
    filter_.reset();
    if (!attached_)
        Destroy();
}

void CFdtIPAddressControl::Create()
{
    if (attached_)
        return;
    CreateLabelAndIcon();
    auto* address = new QFrame(ViewWindow());
    address->setFrameShape(QFrame::StyledPanel);
    address->setGeometry(ValueLeft(), 0, valueWidth_, valueHeight_);
    auto* row = new QHBoxLayout(address);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    // Must exist before the loop below installs it on the fields.
    filter_ = std::make_unique<AddressFieldMessages>(*this, fields_);
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0)
            row->addWidget(new QLabel(QStringLiteral("."), address));
        auto* field = new CFdtEdit(address);
        field->setFrame(false);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setObjectName(QStringLiteral("FIELD%1").arg(i + 1));
        // Refuses each paste, since pasted text would not pass through the key check.
        field->SetPasteFilter([] { return false; });
        field->installEventFilter(filter_.get());
        row->addWidget(field);
        fields_[static_cast<size_t>(i)] = field;
    }
    address->show();
    address_ = address;
}

void CFdtIPAddressControl::Attach(QWidget* label, QWidget* icon, QWidget* address)
{
    attached_ = true;
    label_ = label;
    icon_ = icon;
    if (address == nullptr)
        return;
    if (!address->isEnabled())
        SetReadOnly(true);
    address_ = address;
    filter_ = std::make_unique<AddressFieldMessages>(*this, fields_);
    // The first four matching edits, in child order, become the octets from left to right. With
    // fewer than four, the remaining slots stay null and count as 0 in GetAddressText.
    size_t next = 0;
    for (QLineEdit* edit : address->findChildren<QLineEdit*>())
        if (auto* field = dynamic_cast<CFdtEdit*>(edit); field != nullptr && next < fields_.size()) {
            field->setMaxLength(3);
            field->SetPasteFilter([] { return false; });
            field->installEventFilter(filter_.get());
            fields_[next++] = field;
        }
}

void CFdtIPAddressControl::Destroy()
{
    filter_.reset();
    if (attached_)
        return;  // the dialog's windows stay the dialog's
    // The guarded pointers are null if Qt has already deleted the windows with their parent, and
    // deleting null does nothing. Deleting the frame also deletes its fields and so clears the
    // pointers to them.
    delete label_.data();
    delete icon_.data();
    delete address_.data();
}

void CFdtIPAddressControl::SetLabel(const std::u16string& label)
{
    if (label_ != nullptr)
        SetWindowTextFrom(label_, label);
}

std::u16string CFdtIPAddressControl::GetTypeName() { return std::u16string(layout::kIPAddressControl); }

QLineEdit* CFdtIPAddressControl::GetField(int index) const
{
    return index >= 0 && index < kFieldCount ? fields_[static_cast<size_t>(index)].data() : nullptr;
}

void CFdtIPAddressControl::SetAddress(const std::u16string& text)
{
    const uint32_t address = ParseIpAddressText(text);
    for (int i = 0; i < kFieldCount; ++i)
        if (QLineEdit* field = GetField(i))
            field->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
}

std::u16string CFdtIPAddressControl::GetAddressText() const
{
    uint32_t address = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const QLineEdit* field = GetField(i);
        // An empty or missing field counts as 0. Enter can commit before a focus loss has clamped
        // the field, so the limit applies here too: fields 1, 2, 300 and an empty one give
        // 1.2.255.0.
        const int octet = field != nullptr ? std::min(field->text().toInt(), 255) : 0;
        address = (address << 8) | static_cast<uint32_t>(octet);
    }
    return FormatIpAddress(address);
}

void CFdtIPAddressControl::Show(bool visible)
{
    for (QWidget* window : {address_.data(), label_.data(), icon_.data()})
        if (window != nullptr)
            window->setVisible(visible);
}

std::vector<QWidget*> CFdtIPAddressControl::GetWindows() { return {label_, icon_, address_}; }

void CFdtIPAddressControl::Refresh()
{
    // A read-only control keeps the frame's enabled state whatever the data says.
    if (!readOnly_ && address_ != nullptr)
        address_->setEnabled(IsEnabled());
}

void CFdtIPAddressControl::LoadControlData(const msxml::XmlNode& element)
{
    // Commit returns at once while this flag is set, so a load does not report the address it has
    // just received.
    CBlockEvents blocked(eventsBlocked_);
    lastReported_ = u"0.0.0.0";
    refreshing_ = false;
    ReadAvailable(element);
    ReadSemanticError(element);
    ReadLabel(element, label_);
    ReadTooltip(element, label_);
    ReadRefreshing(element);
    ReadModified(element);
    const std::u16string value =
        element.selectSingleNode("./@value") ? ReadXPathValue(element, "./@value", u"") : u"0.0.0.0";
    SetAddress(value);
    // The address as shown: a stored text that is no address shows 0.0.0.0, and leaving the field
    // unchanged then writes nothing.
    lastReported_ = GetAddressText();
    ReadEnabled(element);
    // Follows ReadEnabled because it passes the result of IsEnabled on to the frame.
    Refresh();
    Show(ReadVisible(element));
    UpdateStatus();
}

void CFdtIPAddressControl::UpdateStatus() { ShowStatusOfState(true); }

void CFdtIPAddressControl::Commit()
{
    if (controller_ == nullptr || eventsBlocked_)
        return;
    const std::u16string text = GetAddressText();
    // Remembered before the event goes out, so a focus loss while the event is handled finds no
    // difference and does not commit again.
    lastReported_ = text;
    // The last argument is the validity flag; it can be a constant because each octet was limited
    // to 255 when the text was built.
    CTextDataSetEvent event(viewId_, controlId_, tag_, text, true);
    FireControlEvent(event);
    if (event.IsRejected())
        UpdateStatus();
}

void CFdtIPAddressControl::OnKeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Enter reports the address even when it has not changed, unlike a focus loss.
    Commit();
    UpdateStatus();
}

void CFdtIPAddressControl::OnFieldKillFocus(QWidget* next)
{
    if (GetAddressText() == lastReported_)
        return;
    // A move between the octets stays inside the frame and reports nothing yet. A null next widget
    // counts as leaving the control.
    if (next != nullptr && address_ != nullptr && address_->isAncestorOf(next))
        return;
    Commit();
    UpdateStatus();
}

} // namespace uiframework
