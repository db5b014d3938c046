/*
 * Shows a bold caption and fills the rest of its width with a separator line. The line depends on
 * the text and the caption's rectangle, so creating, labelling, loading and moving all end in
 * PlaceSeparator, which builds it anew.
 */
#include "implementation/uiframework/controls/FdtCaptionControl.h"

#include "implementation/uiframework/controls/Separator.h"
#include "implementation/uiframework/core/LayoutTexts.h"

#include <QFontMetrics>
#include <QLabel>

namespace uiframework {

CFdtCaptionControl::CFdtCaptionControl(int32_t controlId, IApplicationView* view, IUIController* controller)
    : CFdtControlBase(controlId, view, controller, false)
{
    valueWidth_ = 400;
    valueHeight_ = 20;
}

CFdtCaptionControl::~CFdtCaptionControl() { Destroy(); }

void CFdtCaptionControl::Create()
{
    auto* caption = new QLabel(ViewWindow());
    caption->setGeometry(0, 0, valueWidth_, valueHeight_);
    QFont bold = caption->font();
    // Set before PlaceSeparator runs, because the text is measured in the label's font and bold
    // text is wider.
    bold.setWeight(QFont::Bold);
    caption->setFont(bold);
    caption->show();
    window_ = caption;
    PlaceSeparator();
}

void CFdtCaptionControl::Destroy() { delete window_.data(); }

void CFdtCaptionControl::PlaceSeparator()
{
    // The old line goes even when there is no caption; the QPointer makes this harmless on the
    // first call.
    delete separator_.data();
    if (window_ == nullptr)
        return;
    QRect area = window_->rect();
    const QString text = static_cast<QLabel*>(window_.data())->text();
    const int textWidth = text.isEmpty() ? 0 : QFontMetrics(window_->font()).horizontalAdvance(text + QLatin1Char(' '));
    // Moves only the left edge. With a caption 400 wide and text plus space measuring 120, the
    // line starts at x 120 and is 280 wide. Empty text gives a line over the full width.
    area.setLeft(area.left() + textWidth);
    auto* separator = new CSeparator(window_);
    separator->setGeometry(area);
    separator->show();
    separator_ = separator;
}

void CFdtCaptionControl::SetLabel(const std::u16string& label)
{
    SetWindowTextFrom(window_, label);
    PlaceSeparator();
}

std::u16string CFdtCaptionControl::GetTypeName() { return std::u16string(layout::kCaptionControl); }

void CFdtCaptionControl::LoadControlData(const msxml::XmlNode& element)
{
    ReadLabel(element, window_);
    PlaceSeparator();
}

std::vector<QWidget*> CFdtCaptionControl::GetWindows() { return {window_.data()}; }

void CFdtCaptionControl::SetPosition(int x, int y)
{
    CFdtControlBase::SetPosition(x, y);
    PlaceSeparator();
}

} // namespace uiframework
