#pragma once
// The start-up of Pellucar, shared by the program and by its scripted demonstration: the windows in
// their order, the test port override, and the main form shown.
#include "moduleupdater/forms/PellucarForms.h"

#include <memory>

namespace moduleupdater {

// The environment variable that points the updater at another service port than 38889 (tests and
// the demonstration reach a simulated head station on loopback with it).
inline constexpr char kServicePortVariable[] = "ZANDROLIX_SERVICE_PORT";

// Creates the windows for the command line (without the program name) and shows the main form.
std::unique_ptr<PellucarForms> StartPellucar(const QStringList& arguments, win32::Clock& clock = win32::Clock::system());

} // namespace moduleupdater
