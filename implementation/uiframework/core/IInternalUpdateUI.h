#pragma once
// How the controller hands one DTM notification to the frame areas and the edit model.
#include <cstdint>
#include <string>

namespace uiframework {

class IInternalUpdateUI {
public:
    virtual ~IInternalUpdateUI() = default;
    virtual void UpdateUI(int32_t id, const std::u16string& text) = 0;
};

} // namespace uiframework
