/*
 * Announces to the frame's IDtmEvents, from a detached thread, that the DTM is prepared to be
 * released. Start passes the marshalled stream and the system tag in a Context to Run, which
 * enters its own apartment, unmarshals the interface there and makes the one call. PinOwnModule
 * has to succeed before Start, since nothing joins the thread and its code must stay loaded until
 * it ends.
 */
#include "implementation/dtmbaselibrary/base/PreparedToReleaseThread.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComModule.h"
#include "platform/fdt/IDtmEvents.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

namespace PreparedToReleaseThread {
namespace {

std::atomic<int> running{0};

struct Context {
    com::ComPtr<IStream> events;
    _bstr_t systemTag;
};

void Run(std::unique_ptr<Context> context) noexcept
{
    try {
        const com::ApartmentScope apartment;
        com::ComPtr<IDtmEvents> events;
        // Takes the interface out of the stream and releases the stream, also on failure.
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(context->events.detach(), com::uuidOf<IDtmEvents>(),
                                                     events.putVoid())) &&
            events)
            events->OnPreparedToRelease(context->systemTag); // the frame's answer changes nothing
        events = nullptr;
        context.reset();
    } catch (...) {
        // Nothing to report to: the DTM is gone.
    }
    --running;
}

} // namespace

HRESULT PinOwnModule()
{
    const std::string own = com::modulePath();
    if (own.empty())
        return E_FAIL;
    std::error_code error;
    const auto program = std::filesystem::canonical("/proc/self/exe", error);
    if (!error && program.string() == own)
        return S_OK;
    return com::pinModule();
}

bool Start(com::ComPtr<IStream>& events, const _bstr_t& systemTag)
{
    auto context = std::make_unique<Context>();
    context->systemTag = systemTag;
    context->events = events;
    // Counted before the thread exists, so that Run's decrement can't come first; a failed start
    // takes the count back.
    ++running;
    try {
        std::thread(Run, std::move(context)).detach();
    } catch (const std::system_error&) {
        --running;
        return false;
    }
    events = nullptr;
    return true;
}

int Running()
{
    return running.load();
}

} // namespace PreparedToReleaseThread
