#pragma once
// The start-up of the stand-alone discovery tool, apart from its main() so a test runs it.
#include <exception>

namespace discovery {

// The application's title, "ZanDrolix Discovery Tool". The tool sets no display name of its own: the
// window system would append one to the caption of every window and message box, and each caption is
// its own text.
void PrepareToolApplication();

// The box for an exception that reaches the start-up (through the dialog hook of platform/ui).
void ShowStartupError(const std::exception& error);

} // namespace discovery
