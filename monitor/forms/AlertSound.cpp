/*
 * Plays a desktop event sound through a library opened at run time. Play has Load do the set-up on
 * the first call; a context that is not null means that all three functions were found.
 */
#include "monitor/forms/AlertSound.h"

#include <dlfcn.h>

namespace monitor::forms {

namespace {

// The property names of the service's interface.
constexpr const char* PropertyEventId = "event.id";
constexpr const char* PropertyEventDescription = "event.description";

} // namespace

AlertSound::AlertSound(std::string library) : library_(std::move(library)) {}

AlertSound::~AlertSound()
{
    // The context goes first, since destroy_ points into the library that dlclose may unload.
    if (context_ && destroy_)
        destroy_(context_);
    if (handle_)
        ::dlclose(handle_);
}

bool AlertSound::Load()
{
    if (tried_)
        return context_ != nullptr;
    // Set before the attempt, so a failed load is not repeated.
    tried_ = true;
    handle_ = ::dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        return false;
    auto create = reinterpret_cast<int (*)(void**)>(::dlsym(handle_, "ca_context_create"));
    play_ = reinterpret_cast<int (*)(void*, unsigned, ...)>(::dlsym(handle_, "ca_context_play"));
    destroy_ = reinterpret_cast<int (*)(void*)>(::dlsym(handle_, "ca_context_destroy"));
    if (!create || !play_ || !destroy_ || create(&context_) != 0)
        context_ = nullptr;
    return context_ != nullptr;
}

bool AlertSound::Play()
{
    if (!Load())
        return false;
    // The null pointer ends the variable list of property pairs.
    return play_(context_, 0, PropertyEventId, AlertEventId, PropertyEventDescription, AlertEventDescription,
                 static_cast<const char*>(nullptr)) == 0;
}

} // namespace monitor::forms
