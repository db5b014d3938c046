#include "driver/forms/Prompt.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QUrl>

namespace quandrix {

namespace {

DocumentOpener& currentOpener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

void ShowFileError(QWidget* parent, const QString& path, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("%1: %2").arg(path, reason),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FileError"));
    Prompt(box);
}

void OpenDocument(const QString& path)
{
    if (currentOpener()) {
        currentOpener()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetDocumentOpener(DocumentOpener opener) { currentOpener() = std::move(opener); }

} // namespace quandrix
