#include "hid/ulvaster/MainForm.h"

#include "hid/ulvaster/ProgressForm.h"
#include "hid/ulvaster/Prompts.h"
#include "hid/ulvaster/UlvasterTexts.h"

#include <QPushButton>
#include <QStatusBar>

namespace ulvaster {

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

void TMainForm::showMessage(const std::string& text) { prompts().message(this, QString::fromStdString(text)); }

std::optional<std::string> TMainForm::choosePackage(const std::string& title)
{
    const QString file = prompts().openFile(this, QString::fromStdString(title), QString::fromUtf8(kPackageFilter));
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

void TMainForm::setUpdateButtonEnabled(bool enabled) { btnDoUpdateCb->setEnabled(enabled); }

void TMainForm::progressShow(const std::string& caption)
{
    frmProgress->ShowPhase(QString::fromStdString(caption), pos() + QPoint(kProgressOffsetX, kProgressOffsetY));
}

void TMainForm::progressAdvance(double step) { frmProgress->Advance(step); }

void TMainForm::progressClose() { frmProgress->close(); }

} // namespace ulvaster
