#pragma once
// Folders the driver writes into. The program's own folder is not writable on Linux, so dumps go to
// the user's state folder.
#include <filesystem>

namespace quandrix {

// $XDG_STATE_HOME (or ~/.local/state) followed by "veldquarn/Quandrix"; not created here.
std::filesystem::path DriverStateFolder();

// Creates the folder (and its parents) readable by the user only; false when it cannot be created.
bool CreatePrivateFolder(const std::filesystem::path& folder);

} // namespace quandrix
