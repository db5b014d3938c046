/*
 * Maps one device snapshot to picture numbers and words, without any state of its own.
 */
#include "monitor/forms/LightIndex.h"

#include "monitor/base/TextUtilities.h"

namespace monitor::forms {

int TrafficLightImageIndex(const DeviceSnapshot& snapshot)
{
    const int colour = snapshot.colour & 3;
    // Yellow is 2; in maintenance or without a connection it becomes 6.
    return snapshot.connected && !snapshot.maintenance ? colour : colour + 4;
}

int TrafficIconIndex(const DeviceSnapshot& snapshot)
{
    const int colour = snapshot.colour & 3;
    // Maintenance is tested first, so it wins over a lost connection, and both take precedence
    // over warnings.
    if (snapshot.maintenance)
        return 8;
    if (!snapshot.connected)
        return 0;
    return snapshot.warnings ? colour + 4 : colour;
}

std::string LightText(const DeviceSnapshot& snapshot)
{
    static const char* const colours[] = {"Gray", "Green", "Yellow", "Red"};
    // The picture functions keep the low two bits of the colour, whereas a value outside 0..3 is
    // named "Unknown" here.
    const char* colour = snapshot.colour >= 0 && snapshot.colour <= 3 ? colours[snapshot.colour] : "Unknown";
    return FormatText("%s/%s/%s/%s", colour, snapshot.warnings ? "Warnings" : "No warnings",
                      snapshot.connected ? "Active" : "Grayed out",
                      snapshot.maintenance ? "Maintenance on" : "Maintenance off");
}

bool IsAlertImage(int imageIndex)
{
    // Lit and greyed pictures lie 4 apart, so the remainder finds the colour: 6 gives 2 and
    // counts, 8 gives 0 and does not.
    return imageIndex % 4 == 2 || imageIndex % 4 == 3;
}

} // namespace monitor::forms
