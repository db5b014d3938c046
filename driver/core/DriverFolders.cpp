/*
 * Works out the state folder from the environment and, as a separate step, creates folders for the
 * user alone. Computing the path touches no folder, so a caller must create it before writing.
 */
#include "driver/core/DriverFolders.h"

#include <cstdlib>
#include <system_error>

namespace quandrix {

std::filesystem::path DriverStateFolder()
{
    std::filesystem::path base;
    // A relative XDG_STATE_HOME is ignored. With HOME=/home/user the result is then
    // /home/user/.local/state/veldquarn/Quandrix, and without either variable the temporary folder
    // is the base.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "state";
    else
        base = std::filesystem::temp_directory_path();
    return base / "veldquarn" / "Quandrix";
}

bool CreatePrivateFolder(const std::filesystem::path& folder, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        if (std::filesystem::is_directory(folder, ec))
            return true;
        // The path can turn out not to be a folder without a system error, and the message would
        // then name success as its reason.
        if (!ec)
            ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (error != nullptr)
        *error = "cannot create the folder " + folder.string() + ": " + ec.message();
    return false;
}

} // namespace quandrix
