#pragma once
// The pictures of the monitor's lights, drawn rather than loaded: the traffic light (eight pictures:
// grey, green, orange, red lit, then the same greyed out) and the state icons of rows, warnings and
// the tray (nine: the four colours, the four with a warning mark, maintenance).
class QIcon;
class QPixmap;

namespace monitor::forms {

QPixmap TrafficLightPicture(int imageIndex);
QIcon TrafficIcon(int iconIndex);

} // namespace monitor::forms
