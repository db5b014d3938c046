/*
 * Brings file errors and documents before the user through the shared ui helpers, and answers the
 * tray question from one process-wide probe or, when that is empty, from Qt.
 */
#include "driver/forms/DesktopServices.h"

#include "driver/forms/FormTexts.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QString>
#include <QUrl>

namespace quandrix {

namespace {

TrayProbe& currentTrayProbe()
{
    static TrayProbe probe;
    return probe;
}

} // namespace

void ShowFileError(QWidget* parent, const QString& path, const QString& reason)
{
    // Both markers are filled in one pass, so a "%2" inside the path is not taken for a marker.
    ui::ShowMessageBox(parent, QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("%1: %2").arg(path, reason),
                       QMessageBox::Ok, QStringLiteral("FileError"));
}

void OpenDocument(QWidget* parent, const QString& path)
{
    // fromLocalFile keeps a name such as a#b.log whole, where parsing it as a URL would split it
    // at the #.
    ui::OpenUrlOrShowError(parent, QUrl::fromLocalFile(path), QStringLiteral("Error"),
                           [](const QString& file, const QString& message) {
                               return ui::Q(forms::debugform::DocumentNotOpened).arg(file, message);
                           });
}

bool SystemTrayAvailable()
{
    if (currentTrayProbe())
        return currentTrayProbe()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SetTrayProbe(TrayProbe probe) { currentTrayProbe() = std::move(probe); }

} // namespace quandrix
