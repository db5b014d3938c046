/*
 * Supplies the shared behaviour of view controls. The Read methods turn attributes into state
 * flags or window texts, ShowStatusOfState picks one status from those flags, and ShowStatus
 * brings it to the icon, the tool-tip and the view. Measuring and moving work on whatever windows
 * a derived class returns from GetWindows. The arrangement numbers are read when windows are
 * created, so they have to be set before that.
 */
#include "implementation/uiframework/controls/FdtControlBase.h"

#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "platform/com/ComError.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace uiframework {

namespace {

constexpr const char* kIconProperty = "zxIconId";

// A null element raises E_POINTER instead of counting as a missing attribute, so the readers built
// on this do not silently fall back to their defaults.
bool SelectsNode(const msxml::XmlNode& element, const char* path)
{
    if (!element)
        _com_issue_error(E_POINTER);
    return static_cast<bool>(element.selectSingleNode(path));
}

} // namespace

CFdtControlBase::CFdtControlBase(int32_t controlId, IApplicationView* view, IUIController* controller,
                                 bool iconTooltips)
    : view_(view), controller_(controller), controlId_(controlId), iconTooltips_(iconTooltips)
{
}

// Deletes no windows, since the QPointer members only watch them; a derived control has to do that
// in its own destructor.
CFdtControlBase::~CFdtControlBase() = default;

void CFdtControlBase::UseRowLayout()
{
    // Copied at the time of the call, so a later change of the global width does not reach this
    // control. With a width of 200 the icon sits at x 200, the value at 226 and the unit at 386.
    labelWidth_ = g_labelWidth;
    labelHeight_ = 32;
    labelToIconGap_ = 0;
    iconToValueGap_ = 10;
    valueWidth_ = 150;
    valueHeight_ = 24;
    valueToUnitGap_ = 10;
    unitWidth_ = 50;
    unitHeight_ = 24;
}

QWidget* CFdtControlBase::ViewWindow() const { return view_ != nullptr ? view_->GetWindowHandle() : nullptr; }

bool CFdtControlBase::IsEnabled() { return enabled_ && (controller_ == nullptr || controller_->IsEditAllowed()); }

void CFdtControlBase::SetStatusIcon(QWidget* window, int iconId) { ShowSharedIcon(window, iconId); }

void CFdtControlBase::ShowSharedIcon(QWidget* window, int iconId)
{
    auto* label = qobject_cast<QLabel*>(window);
    if (label == nullptr)
        return;
    label->setPixmap(LookupResourceIcon(iconId).pixmap(16, 16));
    // Kept on the widget itself, because the pixmap does not tell which id it came from.
    // ShownIconId reads it back, and a window without the property yields 0.
    label->setProperty(kIconProperty, iconId);
    label->update();
}

int CFdtControlBase::ShownIconId(const QWidget* window)
{
    return window != nullptr ? window->property(kIconProperty).toInt() : 0;
}

void CFdtControlBase::SetLabelLines(int lines)
{
    labelLines_ = lines;
    // For 0 or 1 the label height stays as it was. Three lines of a font 16 high give 48.
    // UseRowLayout sets the height to 32 again, so call it before this method.
    if (static_cast<unsigned>(lines) <= 1u)
        return;
    QWidget* window = ViewWindow();
    const int lineHeight = window != nullptr ? QFontMetrics(window->font()).height() : QFontMetrics(QFont()).height();
    labelHeight_ = lines * lineHeight;
}

void CFdtControlBase::SetSemanticError(const std::u16string& text)
{
    semanticError_ = true;
    semanticErrorText_ = text;
}

void CFdtControlBase::ClearSemanticError()
{
    semanticErrorText_.clear();
    semanticError_ = false;
}

std::u16string CFdtControlBase::GetStatusText(int status) const
{
    ITextResource* provider = controller_ != nullptr ? controller_->GetTextProvider() : nullptr;
    if (provider == nullptr)
        return {};
    switch (status) {
    case status::kModified: return provider->GetText(status::kTextModified);
    case status::kRefreshing: return provider->GetText(status::kTextRefreshing);
    case status::kNotAvailable: return provider->GetText(status::kTextNotAvailable);
    default: return {};
    }
}

int CFdtControlBase::MeasureTextWidth(const std::u16string& text, const QFont* font) const
{
    QWidget* window = ViewWindow();
    const QFont used = font != nullptr ? *font : (window != nullptr ? window->font() : QFont());
    return QFontMetrics(used).horizontalAdvance(ToQString(text));
}

void CFdtControlBase::ReadModified(const msxml::XmlNode& element)
{
    // Only the exact text "1" sets the flag; a missing attribute or any other text clears it.
    modified_ = SelectsNode(element, "./@modified") && ReadXPathValue(element, "./@modified", u"") == u"1";
}

void CFdtControlBase::ReadAvailable(const msxml::XmlNode& element)
{
    // The default is the reverse of the other flags: only the exact text "0" makes the control
    // unavailable.
    available_ = !(SelectsNode(element, "./@available") && ReadXPathValue(element, "./@available", u"") == u"0");
}

void CFdtControlBase::ReadRefreshing(const msxml::XmlNode& element)
{
    refreshing_ = SelectsNode(element, "./@refreshing") && ReadXPathValue(element, "./@refreshing", u"") == u"1";
}

void CFdtControlBase::ReadSemanticError(const msxml::XmlNode& element)
{
    // The attribute's presence decides, not its text: an empty one still marks an error, and a
    // missing one clears an earlier error.
    if (SelectsNode(element, "./@semanticError"))
        SetSemanticError(ReadXPathValue(element, "./@semanticError", u""));
    else
        ClearSemanticError();
}

void CFdtControlBase::ReadLabel(const msxml::XmlNode& element, QWidget* window)
{
    if (SelectsNode(element, "./@label") && window != nullptr)
        SetWindowTextFrom(window, ReadXPathValue(element, "./@label", u""));
}

void CFdtControlBase::ReadUnit(const msxml::XmlNode& element, QWidget* window)
{
    if (SelectsNode(element, "./@unit") && window != nullptr)
        SetWindowTextFrom(window, ReadXPathValue(element, "./@unit", u""));
}

void CFdtControlBase::ReadTooltip(const msxml::XmlNode& element, QWidget* window)
{
    if (window == nullptr || !SelectsNode(element, "./@tooltip") || view_ == nullptr)
        return;
    const std::u16string tip = ReadXPathValue(element, "./@tooltip", u"");
    // An empty attribute removes the tool-tip, whereas a missing one has already returned above
    // and keeps it.
    if (!tip.empty())
        view_->SetToolTip(window, tip);
    else
        view_->RemoveToolTip(window);
}

void CFdtControlBase::ReadEnabled(const msxml::XmlNode& element)
{
    enabled_ = SelectsNode(element, "./@enabled") ? CConversions::to_bool(ReadXPathValue(element, "./@enabled", u""))
                                                  : true;
}

bool CFdtControlBase::ReadVisible(const msxml::XmlNode& element)
{
    return SelectsNode(element, "./@visible") ? CConversions::to_bool(ReadXPathValue(element, "./@visible", u""))
                                              : true;
}

void CFdtControlBase::UniteWindowRect(QRect& rectangle, const QWidget* window)
{
    if (window == nullptr)
        return;
    // A null rectangle means nothing has been gathered yet, so the first window replaces it;
    // uniting with it is avoided. Geometry is relative to the parent, so the windows need a common
    // parent for the union to make sense.
    rectangle = rectangle.isNull() ? window->geometry() : rectangle.united(window->geometry());
}

void CFdtControlBase::OffsetWindow(QWidget* window, int dx, int dy)
{
    if (window != nullptr)
        window->move(window->pos() + QPoint(dx, dy));
}

void CFdtControlBase::SetWindowTextFrom(QWidget* window, const std::u16string& text)
{
    // The first matching widget type wins, and other widgets get a window title. A null window
    // fails every cast and is ignored. GetWindowTextOf tests the types in the same order, so a
    // text is read from where it was written.
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(ToQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(ToQString(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(ToQString(text));
    else if (window != nullptr)
        window->setWindowTitle(ToQString(text));
}

std::u16string CFdtControlBase::GetWindowTextOf(const QWidget* window)
{
    if (auto* label = qobject_cast<const QLabel*>(window))
        return label->text().toStdU16String();
    if (auto* edit = qobject_cast<const QLineEdit*>(window))
        return edit->text().toStdU16String();
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text().toStdU16String();
    return window != nullptr ? window->windowTitle().toStdU16String() : std::u16string();
}

QRect CFdtControlBase::BoundingRectOf(const std::vector<QWidget*>& windows)
{
    QRect rectangle;
    for (QWidget* window : windows)
        UniteWindowRect(rectangle, window);
    return rectangle;
}

LayoutSize CFdtControlBase::GetSize()
{
    const QRect bounds = BoundingRectOf(GetWindows());
    return {bounds.width(), bounds.height()};
}

LayoutPoint CFdtControlBase::GetPosition()
{
    const QRect bounds = BoundingRectOf(GetWindows());
    return {bounds.left(), bounds.top()};
}

void CFdtControlBase::SetPosition(int x, int y)
{
    const std::vector<QWidget*> windows = GetWindows();
    // Measured once before anything moves, so every window gets the same offset and their
    // arrangement is kept. With bounds at 10, 5 and a target of 100, 50, each window moves by 90,
    // 45.
    const QRect bounds = BoundingRectOf(windows);
    if (bounds.isNull())
        return;
    for (QWidget* window : windows)
        OffsetWindow(window, x - bounds.left(), y - bounds.top());
}

void CFdtControlBase::CreateLabelAndIcon()
{
    QWidget* parent = ViewWindow();
    auto* label = new QLabel(parent);
    label->setGeometry(0, 0, labelWidth_, labelHeight_);
    label->setWordWrap(labelLines_ > 1);
    label->show();
    label_ = label;
    auto* icon = new QLabel(parent);
    icon->setGeometry(labelWidth_ + labelToIconGap_, 0, 16, 16);
    icon->show();
    icon_ = icon;
    // Sets the icon directly, without ShowStatus, so creating a control does not make the view
    // update its state.
    SetStatusIcon(icon, status::kIconValid);
}

void CFdtControlBase::CreateUnit()
{
    auto* unit = new QLabel(ViewWindow());
    unit->setGeometry(ValueLeft() + valueWidth_ + valueToUnitGap_, 0, unitWidth_, unitHeight_);
    unit->show();
    unit_ = unit;
}

void CFdtControlBase::ShowStatusOfState(bool showsRefreshing, bool valid, const std::u16string& validationMessage)
{
    // The order is the priority. A modified control with an invalid value shows the validation
    // message, and a semantic error appears only once the validator is satisfied.
    if (!available_)
        ShowStatus(status::kNotAvailable, {});
    else if (showsRefreshing && refreshing_)
        ShowStatus(status::kRefreshing, {});
    else if (!valid)
        ShowStatus(status::kInvalid, validationMessage);
    else if (semanticError_)
        ShowStatus(status::kInvalid, semanticErrorText_);
    else if (modified_)
        ShowStatus(status::kModified, {});
    else
        ShowStatus(status::kValid, {});
}

void CFdtControlBase::ShowStatus(int status, std::u16string tip)
{
    SetStatusIcon(icon_, status::IconOfStatus(status));
    // Replaces the caller's tip. Without a text provider the status text is empty, which removes
    // the tool-tip below.
    if (iconTooltips_ && status >= status::kModified && status <= status::kNotAvailable)
        tip = GetStatusText(status);
    if (view_ != nullptr && icon_ != nullptr) {
        if (!tip.empty())
            view_->SetToolTip(icon_, tip);
        else
            view_->RemoveToolTip(icon_);
    }
    // Icon and tool-tip are renewed on each call, since the message can change while the status
    // stays the same; the view hears only of a changed status. The new value is stored before the
    // call, so GetStatus already returns it if the view asks during the update.
    if (status != status_) {
        status_ = status;
        if (view_ != nullptr)
            view_->UpdateViewState(controlId_);
    }
}

bool CFdtControlBase::FireControlEvent(CControlEventBase& event)
{
    if (controller_ == nullptr)
        return false;
    controller_->FireEvent(event);
    // Read after FireEvent returns, as the answer is carried in the event. The error is only
    // stored here; the icon shows it at the next ShowStatusOfState. A rejected event still returns
    // true.
    if (event.IsRejected())
        SetSemanticError(event.GetReply());
    return true;
}

} // namespace uiframework
