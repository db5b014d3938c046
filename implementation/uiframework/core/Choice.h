#pragma once
// One choice of a choice control (combo box, option buttons): what the combo-box and option events
// carry to the edit model.
#include <string>

namespace uiframework {

struct CChoice {
    std::u16string tag;
    std::u16string label;
    std::u16string value;
    bool operator==(const CChoice&) const = default;
};

} // namespace uiframework
