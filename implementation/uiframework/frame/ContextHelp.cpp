/*
 * Stores the help id as a dynamic property of the widget and finds it by walking up the parents.
 */
#include "implementation/uiframework/frame/ContextHelp.h"

#include <QVariant>
#include <QWidget>

namespace uiframework {
namespace {

constexpr const char* kProperty = "zxHelpContextId";

} // namespace

void SetWindowContextHelpId(QWidget* window, unsigned id)
{
    if (window != nullptr)
        window->setProperty(kProperty, QVariant::fromValue(id));
}

unsigned GetWindowContextHelpId(const QWidget* window)
{
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
        const QVariant id = w->property(kProperty);
        // An id of 0 that was set explicitly also ends the walk and hides the ancestors' ids.
        if (id.isValid())
            return id.toUInt();
    }
    return 0;
}

} // namespace uiframework
