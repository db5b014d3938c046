#pragma once
// Which backend a new handle uses: the one a test installed, else the one the setting names.
#include "hid/fenstrup/FenstrupApi.h"
#include "hid/fenstrup/HidBackend.h"

#include <memory>

namespace fenstrup {

std::shared_ptr<HidBackend> currentBackend();

// Installs a backend for the life of the object; handles created meanwhile use it.
class FENSTRUP_API BackendOverride {
public:
    explicit BackendOverride(std::shared_ptr<HidBackend> backend);
    ~BackendOverride();
    BackendOverride(const BackendOverride&) = delete;
    BackendOverride& operator=(const BackendOverride&) = delete;

private:
    std::shared_ptr<HidBackend> previous_;
};

} // namespace fenstrup
