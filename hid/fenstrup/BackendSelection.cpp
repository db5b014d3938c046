/*
 * Decides which backend a new handle talks to. An installed override wins; otherwise the
 * environment is read on the first call that needs it, and the backend built from it is kept for
 * later calls. One mutex guards both pointers. Callers get shared ownership, so a backend lives on
 * for handles that hold it after the selection changes.
 */
#include "hid/fenstrup/BackendSelection.h"

#include "hid/fenstrup/FenstrupSettings.h"
#include "hid/fenstrup/HidapiBackend.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace fenstrup {

namespace {

std::mutex selectionMutex;
std::shared_ptr<HidBackend> installed;
std::shared_ptr<HidBackend> fromSetting;

std::shared_ptr<HidBackend> simulatedFromSetting()
{
    auto bus = std::make_shared<SimulatedHidBus>(win32::Clock::system());
    int devices = 1;
    if (const char* count = std::getenv(kSimulatedDevicesSetting)) {
        char* end = nullptr;
        // The whole text has to be a number in range: "3" gives three stations and "0" an empty
        // bus, while "3x" and "17" leave the default of 1.
        const long value = std::strtol(count, &end, 10);
        if (end != count && *end == '\0' && value >= 0 && value <= 16)
            devices = static_cast<int>(value);
        else
            std::fprintf(stderr, "Fenstrup: %s=%s is not a count from 0 to 16; using 1\n", kSimulatedDevicesSetting, count);
    }
    const char* received = std::getenv(kSimulatedReceivedSetting);
    for (int i = 0; i < devices; ++i) {
        auto station = std::make_shared<SimulatedHeadStation>(i + 1);
        if (received && *received)
            station->setReceivedFolder(devices == 1 ? std::string(received) : std::string(received) + "/" + std::to_string(i + 1));
        bus->attach(station);
    }
    return bus;
}

} // namespace

std::shared_ptr<HidBackend> currentBackend()
{
    std::lock_guard lock(selectionMutex);
    if (installed)
        return installed;
    if (!fromSetting) {
        const char* name = std::getenv(kBackendSetting);
        if (name && std::strcmp(name, kBackendSimulated) == 0) {
            fromSetting = simulatedFromSetting();
        } else {
            // An unset or empty name means hidraw without a message.
            if (name && *name && std::strcmp(name, kBackendHidraw) != 0)
                std::fprintf(stderr, "Fenstrup: unknown %s=%s; using %s\n", kBackendSetting, name, kBackendHidraw);
            fromSetting = std::make_shared<HidapiBackend>();
        }
    }
    return fromSetting;
}

BackendOverride::BackendOverride(std::shared_ptr<HidBackend> backend)
{
    std::lock_guard lock(selectionMutex);
    // Nested overrides unwind through previous_, so they must be destroyed in reverse order of
    // creation.
    previous_ = std::exchange(installed, std::move(backend));
}

BackendOverride::~BackendOverride()
{
    std::lock_guard lock(selectionMutex);
    installed = std::move(previous_);
}

} // namespace fenstrup
