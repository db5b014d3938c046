#pragma once
// The rule that one monitor runs at a time for a user: the first instance holds a lock on a file named
// after the instance name in the pipe folder (platform/win32's PipeDirectory, the user's own); a
// second one cannot take it. The lock goes with the process, so a monitor that crashed never blocks
// the next start.
#include "platform/win32/UniqueFd.h"

#include <filesystem>
#include <string>

namespace monitor::forms {

class InstanceLock {
public:
    // Tries to take the lock at once; Held() tells whether it was had.
    InstanceLock(const std::filesystem::path& folder, const std::string& name);
    bool Held() const { return fd_.valid(); }

    // In the pipe folder; not held when that folder cannot be had.
    explicit InstanceLock(const std::string& name);

private:
    win32::UniqueFd fd_;
};

} // namespace monitor::forms
