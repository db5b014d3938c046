#include "implementation/uiframework/frame/ReadOnlyLook.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVariant>

namespace uiframework {

namespace {

// The dynamic property that marks a control window.
constexpr char kControlWindowProperty[] = "zxControlWindow";

bool InsideControlWindow(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->property(kControlWindowProperty).toBool())
            return true;
    return false;
}

// Whether the widget is an edit field, and then whether it is read-only.
bool IsEditField(QWidget* widget, bool& readOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        readOnly = line->isReadOnly();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        readOnly = plain->isReadOnly();
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(widget); rich != nullptr && qobject_cast<QTextBrowser*>(widget) == nullptr) {
        readOnly = rich->isReadOnly();
        return true;
    }
    return false;
}

} // namespace

CReadOnlyLook& CReadOnlyLook::Instance()
{
    static CReadOnlyLook look;
    return look;
}

void CReadOnlyLook::Install()
{
    if (uses_++ == 0)
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
}

void CReadOnlyLook::Uninstall()
{
    if (uses_ > 0 && --uses_ == 0)
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
}

void CReadOnlyLook::MarkControlWindow(QWidget* window)
{
    window->setProperty(kControlWindowProperty, true);
}

void CReadOnlyLook::Apply(QWidget* edit)
{
    bool readOnly = false;
    if (edit == nullptr || !IsEditField(edit, readOnly) || !InsideControlWindow(edit))
        return;
    const QWidget* parent = edit->parentWidget();
    const QPalette around = parent != nullptr ? parent->palette() : QApplication::palette(edit);
    QPalette palette = edit->palette();
    // The disabled look stays the platform's.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, around.color(group, readOnly ? QPalette::Window : QPalette::Base));
    if (palette != edit->palette())
        edit->setPalette(palette);
}

bool CReadOnlyLook::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the read-only state, and the first showing (for a field made read-only before it
    // was placed in its window).
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::Polish)
        if (watched->isWidgetType())
            Apply(static_cast<QWidget*>(watched));
    return false;
}

} // namespace uiframework
