#include "platform/ui/EditWidths.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace ui {

void FitEditToTexts(QLineEdit& edit, const QStringList& texts)
{
    // An edit keeps two pixels beside its text on either side and one more for the cursor.
    constexpr int textSpacing = 2 * 2 + 1;
    edit.ensurePolished();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, edit.fontMetrics().horizontalAdvance(text));
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    const QSize contents(widest + textSpacing + margins.left() + margins.right(), edit.sizeHint().height());
    const int width = edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit).width();
    edit.setMinimumWidth(std::max(edit.minimumWidth(), width));
}

} // namespace ui
