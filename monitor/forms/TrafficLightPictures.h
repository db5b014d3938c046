#pragma once
// The pictures of the monitor's lights, drawn rather than loaded: the traffic light (eight pictures:
// grey, green, orange, red lit, then the same greyed out) and the state icons of rows, warnings and
// the tray (nine: the four colours, the four with a warning mark, maintenance).
//
// Each picture is drawn once, at the first call after the application object exists, and the same
// picture (the same cacheKey()) is handed out at every later call: the windows ask at every paint and
// every tick, and a new picture each time would fill Qt's pixmap cache for as long as the program
// runs. GUI thread only; the pictures are released when the application object is destroyed (and
// drawn again should another one be created).
class QIcon;
class QPixmap;

namespace monitor::forms {

QPixmap TrafficLightPicture(int imageIndex);
QIcon TrafficIcon(int iconIndex);

} // namespace monitor::forms
