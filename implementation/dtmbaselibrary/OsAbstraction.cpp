#include "implementation/dtmbaselibrary/OsAbstraction.h"

#include "platform/com/Apartment.h"

#include <dlfcn.h>
#include <stdexcept>

namespace Threading {

namespace {
// The library that holds the process's apartments; linked into the DTM, so opening it only takes
// another reference.
constexpr const char* kComLibrary = "libzx_com.so";
} // namespace

COsAbstraction::COsAbstraction()
{
    library_ = dlopen(kComLibrary, RTLD_NOW | RTLD_NOLOAD);
    void* symbol = dlsym(library_ != nullptr ? library_ : RTLD_DEFAULT, "CoGetCurrentLogicalThreadId");
    if (symbol == nullptr) {
        if (library_ != nullptr)
            dlclose(library_);
        library_ = nullptr;
        throw std::runtime_error("Failed getting procedure address of CoGetCurrentLogicalThreadId!");
    }
    getLogicalThreadId_ = reinterpret_cast<GetLogicalThreadIdFunction>(symbol);
}

COsAbstraction::~COsAbstraction()
{
    if (library_ != nullptr)
        dlclose(library_);
}

COsAbstraction& COsAbstraction::Instance()
{
    static COsAbstraction instance;
    return instance;
}

} // namespace Threading
