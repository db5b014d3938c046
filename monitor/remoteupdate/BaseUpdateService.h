#pragma once
// The base of the monitor's firmware update threads (remote over XWKIP, and over USB): the start
// request the user's apply button sets, the progress the forms show, the package and the log flag.
// ServiceMutex also guards the derived class's state fields.
#include "monitor/base/BaseThread.h"
#include "monitor/base/Mutex.h"
#include "platform/win32/Clock.h"

#include <cstdint>

namespace package {
class ZanDrolixPackage;
}

namespace monitor {

class BaseUpdateService : public BaseThread {
public:
    // The package is not owned and must outlive the service; the clock paces every wait of it.
    BaseUpdateService(const package::ZanDrolixPackage* package, bool writeLogFiles,
                      win32::Clock& clock = win32::Clock::system());
    ~BaseUpdateService() override;

    // With total 0 the value is stored as it is (remaining milliseconds while waiting), else as a
    // percentage, 100 once value reaches total.
    void SetProgress(std::uint32_t value, std::uint32_t total);
    std::uint32_t GetProgress();
    // The start request, taken (cleared) or only looked at.
    bool TakeStartRequest();
    bool PeekStartRequest();
    void RequestStart();

protected:
    Mutex ServiceMutex;
    std::uint32_t Progress = 0;
    bool StartRequested = false;
    const package::ZanDrolixPackage* Package;
    bool WriteLogFiles;
    win32::Clock& Clock;
};

} // namespace monitor
