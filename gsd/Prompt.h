#pragma once
// Every modal dialog of the converter's window (the open and save dialogs, the message boxes) is run
// through this one function, so a test can answer them; the default runs the dialog for the user.
#include <functional>

class QDialog;

namespace wendelor {

// Runs the dialog modally and gives its result (QDialog::Accepted or QDialog::Rejected).
using PromptFunction = std::function<int(QDialog& dialog)>;

int Prompt(QDialog& dialog);
// Replaces the function in use; an empty function brings the default back.
void SetPromptFunction(PromptFunction function);

} // namespace wendelor
