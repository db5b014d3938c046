#pragma once
// Every modal dialog of the converter's window (the open and save dialogs, the message boxes) is run
// through the process-wide dialog hook, so a test can answer them; the default runs the dialog for the user.
#include "platform/ui/Prompt.h"

namespace wendelor {

using ui::Prompt;
using ui::PromptFunction;
using ui::SetPromptFunction;

} // namespace wendelor
