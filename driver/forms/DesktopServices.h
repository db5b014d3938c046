#pragma once
// What the driver's forms ask of the desktop beside their dialogs: the box that tells of a file that could
// not be written or read, a file handed to the desktop's program for it (a failure told in a box with
// the opener's message), and whether a notification
// area can hold the tray icon (asked through SystemTrayAvailable, so a test can give either answer). The
// dialogs and the file go through the process-wide hooks of platform/ui/Prompt.h, so a test can answer
// the one and watch the other.
#include <functional>

class QString;
class QWidget;

namespace quandrix {

// Tells the user that a file could not be written or read (a warning box through ui::Prompt).
void ShowFileError(QWidget* parent, const QString& path, const QString& reason);

// Opens a file with the desktop's program for it (ui::OpenUrlOrShowError): a file it cannot open is
// told in a box over the parent with the opener's message.
void OpenDocument(QWidget* parent, const QString& path);

// Whether a notification area can hold the tray icon (QSystemTrayIcon::isSystemTrayAvailable unless a
// probe is set; an empty probe brings that back).
using TrayProbe = std::function<bool()>;
bool SystemTrayAvailable();
void SetTrayProbe(TrayProbe probe);

} // namespace quandrix
