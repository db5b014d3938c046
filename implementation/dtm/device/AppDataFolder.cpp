/*
 * Turns the platform's application-data path into a _bstr_t, an empty path becoming an empty text.
 */
#include "implementation/dtm/device/AppDataFolder.h"

#include "platform/win32/Shell.h"

_bstr_t GetAppDataFolder()
{
    const std::filesystem::path folder = win32::Shell::specialFolder(win32::SpecialFolder::ApplicationData);
    return folder.empty() ? _bstr_t() : _bstr_t::fromUtf8(folder.string());
}
