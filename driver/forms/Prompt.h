#pragma once
// Every modal dialog of the driver's forms (the confirmation before shut-down, the file dialogs) runs
// through Prompt, and every file the forms hand to the desktop (a saved log) through OpenDocument, so
// a test can answer the one and watch the other. Whether the desktop has a notification area for the
// tray icon is asked through SystemTrayAvailable, so a test can give either answer.
#include "platform/ui/Prompt.h"

#include <functional>

class QDialog;
class QString;
class QWidget;

namespace quandrix {

// The process-wide dialog hook (platform/ui).
using ui::Prompt;
using ui::PromptFunction;
using ui::SetPromptFunction;

// Tells the user that a file could not be written or read (a warning box through Prompt).
void ShowFileError(QWidget* parent, const QString& path, const QString& reason);

// Opens a file with the desktop's program for it.
using DocumentOpener = std::function<void(const QString& path)>;
void OpenDocument(const QString& path);
void SetDocumentOpener(DocumentOpener opener);

// Whether a notification area can hold the tray icon (QSystemTrayIcon::isSystemTrayAvailable unless a
// probe is set; an empty probe brings that back).
using TrayProbe = std::function<bool()>;
bool SystemTrayAvailable();
void SetTrayProbe(TrayProbe probe);

} // namespace quandrix
