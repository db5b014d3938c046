/*
 * Holds the start request and the progress figure that an update thread shares with the forms,
 * reading and writing both under ServiceMutex.
 */
#include "monitor/remoteupdate/BaseUpdateService.h"

namespace monitor {

BaseUpdateService::BaseUpdateService(const package::ZanDrolixPackage* package, bool writeLogFiles, win32::Clock& clock)
    : BaseThread(true), Package(package), WriteLogFiles(writeLogFiles), Clock(clock)
{
}

BaseUpdateService::~BaseUpdateService() = default;

void BaseUpdateService::SetProgress(std::uint32_t value, std::uint32_t total)
{
    MutexLock lock(ServiceMutex);
    // The product is formed in 64 bits because value * 100 leaves 32 bits above 42,949,672. For
    // example, 1024 of 2500 gives 40.
    if (total == 0)
        Progress = value;
    else if (value >= total)
        Progress = 100;
    else
        Progress = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 100 / total);
}

std::uint32_t BaseUpdateService::GetProgress()
{
    MutexLock lock(ServiceMutex);
    return Progress;
}

bool BaseUpdateService::TakeStartRequest()
{
    // Reading and clearing under one lock lets one request start only one run.
    MutexLock lock(ServiceMutex);
    const bool requested = StartRequested;
    StartRequested = false;
    return requested;
}

bool BaseUpdateService::PeekStartRequest()
{
    MutexLock lock(ServiceMutex);
    return StartRequested;
}

void BaseUpdateService::RequestStart()
{
    MutexLock lock(ServiceMutex);
    StartRequested = true;
}

} // namespace monitor
