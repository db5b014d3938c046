#pragma once
// Folders the driver writes into. The program's own folder is not writable on Linux, so dumps go to
// the user's state folder.
#include <filesystem>
#include <string>

namespace quandrix {

// $XDG_STATE_HOME (or ~/.local/state) followed by "veldquarn/Quandrix"; not created here.
std::filesystem::path DriverStateFolder();

// Creates the folder (and its parents) readable by the user only; false when it cannot be created,
// with the folder and the system's reason in `error` when given.
bool CreatePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

} // namespace quandrix
