/*
 * Builds warning lines from plain Qt widgets and computes their geometry by hand, without a Qt
 * layout. AddFlexWarning creates a line below the existing children and hands over to
 * ArrangeFlexWarnings, which measures each text at the current width, stacks the lines and passes
 * the change in height up the parent chain. Lines are found again through the widget tree and
 * their object names, so there is no separate list to keep in step. A new container width reaches
 * the lines with the next ArrangeFlexWarnings.
 */
#include "monitor/forms/Flexwarnings.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/forms/FormTexts.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace monitor::forms {

namespace {

QString LineName(const char* prefix, unsigned number)
{
    return QString::fromUtf8(prefix) + QString::number(number);
}

void MakeRed(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

bool FillsParent(const QWidget* widget)
{
    return widget->property(FillsParentProperty).toBool();
}

// The warning lines of a container: frames holding exactly two widgets.
template <typename Visit>
void ForEachLine(QWidget* container, Visit visit)
{
    for (QObject* child : container->children()) {
        auto* frame = qobject_cast<QFrame*>(child);
        // QLabel derives from QFrame, so the first cast alone would let plain labels through as
        // well.
        if (frame && !qobject_cast<QLabel*>(child) &&
            frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() == 2)
            visit(frame);
    }
}

} // namespace

int WrappedLabelHeight(QLabel* label)
{
    const int width = label->width();
    // heightForWidth gives -1 for a label without word wrap, hence the fallback to the size hint.
    // A wrapped text 48 pixels high in a font 16 pixels high gives 64.
    const int height = label->heightForWidth(width);
    return (height > 0 ? height : label->sizeHint().height()) + QFontMetrics(label->font()).height();
}

int AddFlexWarning(QWidget* window, QWidget* container, unsigned number, const QString& text, int valueOffset)
{
    if (!window)
        return -1;
    if (!container)
        return -2;
    const QString name = LineName("Type", number);
    // Tested before anything is created, so a refused number leaves the container as it was.
    // Direct children alone count: another container may use the same number.
    if (container->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        return -3;
    int top = 0;
    for (QObject* child : container->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            top += widget->height();

    // Qt's parent ownership frees these widgets: the container deletes the panel, and the panel
    // deletes its two labels.
    auto* panel = new QFrame(container);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(0, top, container->width(), 0);
    auto* warn = new QLabel(QString::fromStdString(TranslateUiText(WarningLabel)), panel);
    warn->setObjectName(LineName("Warn", number));
    MakeRed(warn);
    warn->adjustSize();
    warn->move(0, 0);
    if (valueOffset < 0)
        valueOffset = warn->width() + WarningValueGap;
    auto* value = new QLabel(text, panel);
    value->setObjectName(LineName("Value", number));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeRed(value);
    value->setGeometry(valueOffset, 0, std::max(1, panel->width() - valueOffset), 0);
    value->resize(value->width(), WrappedLabelHeight(value));
    panel->resize(panel->width(), value->height());
    // Qt keeps a child hidden when it is created after its parent was shown, so the new widgets
    // need an explicit show.
    panel->show();
    warn->show();
    value->show();
    // A container that fills its parent takes its height from there; ArrangeFlexWarnings grows it.
    if (!FillsParent(container))
        container->resize(container->width(), top + panel->height());
    return ArrangeFlexWarnings(container);
}

int ArrangeFlexWarnings(QWidget* container)
{
    if (!container)
        return -1;
    int total = 0;
    ForEachLine(container, [&](QFrame* panel) {
        panel->setGeometry(0, total, container->width(), panel->height());
        int height = 0;
        for (QLabel* label : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!label->objectName().startsWith(QStringLiteral("Value")))
                continue;
            // Width first, because the height is measured from it. The label keeps its x: an
            // offset of 80 in a panel 300 wide gives 220, and a panel narrower than the offset
            // still gives 1.
            label->resize(std::max(1, panel->width() - label->x()), label->height());
            label->resize(label->width(), WrappedLabelHeight(label));
            height = std::max(height, label->height());
        }
        panel->resize(panel->width(), height);
        total += height;
    });
    if (FillsParent(container)) {
        // The first ancestor of fixed size grows by the difference; the filling ones between follow it.
        const int growth = total - container->height();
        QWidget* ancestor = container->parentWidget();
        while (ancestor && FillsParent(ancestor)) {
            ancestor->resize(ancestor->width(), ancestor->height() + growth);
            ancestor = ancestor->parentWidget();
        }
        if (ancestor)
            ancestor->resize(ancestor->width(), ancestor->height() + growth);
    }
    container->resize(container->width(), total);
    container->setVisible(total > 0);
    return total;
}

} // namespace monitor::forms
