/*
 * Turns an advisory flock on a file into a held or not-held state, decided once in the
 * constructor. The one-argument form finds the pipe folder and delegates; an empty folder then
 * ends in the not-held state.
 */
#include "monitor/forms/InstanceLock.h"

#include "platform/win32/PipeDirectory.h"
#include "platform/win32/Win32Error.h"

#include <fcntl.h>
#include <sys/file.h>

namespace monitor::forms {

InstanceLock::InstanceLock(const std::filesystem::path& folder, const std::string& name)
{
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return;
    const std::filesystem::path path = folder / (name + ".lock");
    win32::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // LOCK_NB makes a second instance fail at once instead of waiting for the first.
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The lock lasts as long as this descriptor stays open, so it has to move into the member.
    fd_ = std::move(fd);
}

InstanceLock::InstanceLock(const std::string& name)
    : InstanceLock(
          [] {
              std::filesystem::path folder;
              return win32::PipeDirectory::folder(folder) == win32::ERROR_SUCCESS ? folder : std::filesystem::path();
          }(),
          name)
{
}

} // namespace monitor::forms
