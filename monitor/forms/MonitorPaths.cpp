/*
 * Works out the settings paths from the environment and the start time, and prepares their folder
 * on the way.
 */
#include "monitor/forms/MonitorPaths.h"

#include "monitor/forms/FormTexts.h"

#include <cstdlib>
#include <sys/stat.h>

namespace monitor::forms {

namespace {

std::filesystem::path ConfigurationHome()
{
    // An unset, empty or relative value is passed over, so the result does not depend on the
    // current folder unless both variables fail.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config";
    return std::filesystem::current_path();
}

} // namespace

SettingsPaths MakeSettingsPaths(std::time_t startTime)
{
    SettingsPaths paths;
    paths.folder = ConfigurationHome() / SettingsVendorFolder / SettingsProgramFolder;
    std::error_code error;
    // The error_code overload does not throw on a file system error; the paths are returned even
    // if the folder could not be made.
    std::filesystem::create_directories(paths.folder, error);
    ::chmod(paths.folder.c_str(), S_IRWXU);
    paths.file = paths.folder / SettingsFileName;
    std::tm local{};
    // Local time, so the name agrees with the user's clock.
    localtime_r(&startTime, &local);
    char name[64] = {};
    std::strftime(name, sizeof name, AlternativeFileFormat, &local);
    paths.alternative = paths.folder / name;
    return paths;
}

} // namespace monitor::forms
