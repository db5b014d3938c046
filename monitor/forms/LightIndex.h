#pragma once
// What the windows derive from a traffic-light snapshot: the picture of the light, the icon of a row
// or of the tray, and the debug window's words for it.
#include "monitor/core/ZDHandler.h"

#include <string>

namespace monitor::forms {

// 0..3 the lit colour (grey, green, orange, red); 4..7 the same greyed out, when the device (or no
// device) is connected or when it is in maintenance.
int TrafficLightImageIndex(const DeviceSnapshot& snapshot);
// 8 in maintenance, 0 when not connected, the colour plus 4 with warnings, else the colour.
int TrafficIconIndex(const DeviceSnapshot& snapshot);
// "Green/No warnings/Active/Maintenance off" and so on; never translated.
std::string LightText(const DeviceSnapshot& snapshot);
// True for the pictures that sound the alert: orange or red, lit or greyed out.
bool IsAlertImage(int imageIndex);

inline constexpr int TrafficLightImageCount = 8;
inline constexpr int TrafficIconCount = 9;

} // namespace monitor::forms
