// QVM.exe, the driver host stand-in. Started by the DTM without arguments when the DTM's pipe is
// missing; reads what it starts from the registry store (see README.md).
#include "tools/qvmhost/QvmHost.h"

#include <csignal>
#include <iostream>

namespace {

const win32::WakeUp* stopSignal = nullptr;

void OnSignal(int)
{
    if (stopSignal != nullptr)
        stopSignal->wake();
}

} // namespace

int main()
{
    qvmhost::HostSettings settings;
    if (const auto error = qvmhost::ReadSettings(settings)) {
        std::cerr << "QVM host: " << *error << '\n';
        return qvmhost::ExitSettings;
    }
    static const win32::WakeUp stop;
    stopSignal = &stop;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGHUP, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    return qvmhost::RunHost(settings, stop);
}
