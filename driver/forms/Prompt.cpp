/*
 * Keeps two process-wide functions, one that opens documents and one that answers the tray
 * question, and falls back to Qt whenever the one asked for is empty. File errors go out as a
 * warning box through Prompt.
 */
#include "driver/forms/Prompt.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QString>
#include <QUrl>

namespace quandrix {

namespace {

// Created at the first call, so it is ready however early an opener is set.
DocumentOpener& currentOpener()
{
    static DocumentOpener opener;
    return opener;
}

TrayProbe& currentTrayProbe()
{
    static TrayProbe probe;
    return probe;
}

} // namespace

void ShowFileError(QWidget* parent, const QString& path, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("%1: %2").arg(path, reason),
                    QMessageBox::Ok, parent);
    // The name lets a prompt hook tell this box from other dialogs.
    box.setObjectName(QStringLiteral("FileError"));
    Prompt(box);
}

void OpenDocument(const QString& path)
{
    if (currentOpener()) {
        // A set opener takes the desktop's place entirely.
        currentOpener()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetDocumentOpener(DocumentOpener opener) { currentOpener() = std::move(opener); }

bool SystemTrayAvailable()
{
    if (currentTrayProbe())
        return currentTrayProbe()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SetTrayProbe(TrayProbe probe) { currentTrayProbe() = std::move(probe); }

} // namespace quandrix
