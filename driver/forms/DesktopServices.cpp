#include "driver/forms/DesktopServices.h"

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
    ui::ShowMessageBox(parent, QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("%1: %2").arg(path, reason),
                       QMessageBox::Ok, QStringLiteral("FileError"));
}

void OpenDocument(const QString& path) { ui::OpenUrl(QUrl::fromLocalFile(path)); }

bool SystemTrayAvailable()
{
    if (currentTrayProbe())
        return currentTrayProbe()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SetTrayProbe(TrayProbe probe) { currentTrayProbe() = std::move(probe); }

} // namespace quandrix
