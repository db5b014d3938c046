/*
 * Gives the update procedure its user interface: the form passes itself to the updater as its
 * view, so a click goes into the updater and comes back as calls for status text, messages, the
 * package dialog and progress. Dialogs and message boxes go through the shared prompt functions.
 */
#include "hid/ulvaster/MainForm.h"

#include "hid/ulvaster/ProgressForm.h"
#include "hid/ulvaster/UlvasterTexts.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QStatusBar>

namespace ulvaster {

// The updater member is built before the constructor body creates the widgets, so its constructor
// must not call back into the view: the button and progress pointers are not set yet.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), updater_(*this)
{
    setWindowTitle("Head Station update application");
    btnDoUpdateCb = new QPushButton("&Update Head Station", this);
    setCentralWidget(btnDoUpdateCb);
    statusBar();
    frmProgress = new TfrmProgress(this);
    resize(488, 133);
    connect(btnDoUpdateCb, &QPushButton::clicked, this, &TMainForm::btnDoUpdateCbClick);
}

TMainForm::~TMainForm() = default;

void TMainForm::btnDoUpdateCbClick() { updater_.btnDoUpdateCbClick(true); }

void TMainForm::setStatus(const std::string& text) { statusBar()->showMessage(QString::fromStdString(text)); }

void TMainForm::showMessage(const std::string& text)
{
    ui::ShowMessageBox(this, QMessageBox::Information, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text),
                       QMessageBox::Ok, QStringLiteral("MessageBox"));
}

std::optional<std::string> TMainForm::choosePackage(const std::string& title)
{
    QFileDialog dialog(this, QString::fromStdString(title), QCoreApplication::applicationDirPath(),
                       QString::fromUtf8(kPackageFilter));
    dialog.setObjectName(QStringLiteral("odPackFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("pkg"));
    // An accepted dialog with an empty selection counts as cancelled, which also keeps first()
    // from being called on an empty list.
    if (ui::Prompt(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

void TMainForm::setUpdateButtonEnabled(bool enabled) { btnDoUpdateCb->setEnabled(enabled); }

void TMainForm::progressShow(const std::string& caption)
{
    // With the form at (100, 200) the progress window opens at (120, 125).
    frmProgress->ShowPhase(QString::fromStdString(caption), pos() + QPoint(kProgressOffsetX, kProgressOffsetY));
}

void TMainForm::progressAdvance(double step) { frmProgress->Advance(step); }

void TMainForm::progressClose() { frmProgress->close(); }

} // namespace ulvaster
