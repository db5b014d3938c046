#pragma once
// Report lengths from a HID report descriptor, counted as Windows counts them: the longest report
// of each kind in bytes plus one for the report id, also when the device numbers no reports.
#include "hid/fenstrup/HidBackend.h"

#include <cstdint>
#include <optional>
#include <span>

namespace fenstrup {

struct ReportLayout {
    HidReportLengths lengths;
    bool numberedReports = false;  // the device sends a report id before each report's data
};

// Empty when the descriptor is malformed (an item running past its end, a pop without a push).
std::optional<ReportLayout> parseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace fenstrup
