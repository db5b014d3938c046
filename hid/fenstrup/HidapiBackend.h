#pragma once
// The machine's HID devices through hidapi on hidraw.
#include "hid/fenstrup/HidBackend.h"

namespace fenstrup {

class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    std::vector<HidInterfaceInfo> interfaces() override;
    std::unique_ptr<HidConnection> open(const std::string& path) override;

private:
    bool initialised_ = false;
};

} // namespace fenstrup
