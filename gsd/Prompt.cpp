/*
 * Runs a dialog through the one function installed for the process, or through its own exec()
 * while none is set.
 */
#include "gsd/Prompt.h"

#include <QDialog>

namespace wendelor {

namespace {

PromptFunction& current()
{
    static PromptFunction function;
    return function;
}

} // namespace

int Prompt(QDialog& dialog)
{
    if (current())
        return current()(dialog);
    return dialog.exec();
}

void SetPromptFunction(PromptFunction function) { current() = std::move(function); }

} // namespace wendelor
