#pragma once
// The warnings of one device as the details window lists them.
#include <cstddef>
#include <string>
#include <vector>

namespace monitor {

struct WarningItem {
    std::string text;
    unsigned iconIndex = 0; // WarningIcon* of TrafficLightTexts.h
    bool ignored = false;   // system warnings of a device whose system warnings the user ignores
};

class WarningList {
public:
    std::size_t Count() const { return items_.size(); }
    const WarningItem& Item(std::size_t index) const { return items_.at(index); }
    const std::vector<WarningItem>& Items() const { return items_; }

    // Appends a warning whose text is the printf-style format filled with the arguments and returns
    // that text, so the caller can append the stations the warning is about.
    std::string& AddWarning(unsigned iconIndex, bool ignored, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The same with a format that came from the translator (checked by the caller).
    std::string& AddWarningText(unsigned iconIndex, bool ignored, std::string text);

private:
    std::vector<WarningItem> items_;
};

} // namespace monitor
