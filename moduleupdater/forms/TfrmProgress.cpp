/*
 * Shows how far an update has come and collects the user's wish to stop it. The bar's own value is
 * the only record of the position: StepProgress reads it, adds to it and derives the percentage
 * from the result. Cancelling only sets a flag that the update has to poll; neither ResetProgress
 * nor CloseProgress clears it, so SetCancelRequest(false) is needed before a new run.
 */
#include "moduleupdater/forms/TfrmProgress.h"

#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/forms/UpdaterFormTexts.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace moduleupdater {

using ui::Q;

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(false);
    pgbProgress = new QProgressBar(this);
    pgbProgress->setRange(0, ProgressDialog::kMaximum);
    pgbProgress->setTextVisible(false);
    lblPercent = new QLabel(Q(texts::ProgressDesignText), this);
    lblPercent->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(Q(texts::CancelButton), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgbProgress);
    layout->addWidget(lblPercent);
    layout->addWidget(btnCancel, 0, Qt::AlignCenter);
    setMinimumWidth(360);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::btnCancelClick);
}

void TfrmProgress::SetCaption(const char* caption)
{
    // A null caption gives an empty title.
    setWindowTitle(QString::fromUtf8(caption != nullptr ? caption : ""));
}

int TfrmProgress::Position() const
{
    return pgbProgress->value();
}

void TfrmProgress::ResetProgress()
{
    pgbProgress->setValue(0);
    lblPercent->setText(Q(texts::ProgressStart));
}

void TfrmProgress::StepProgress(int steps)
{
    // Clamping keeps bar and label within range when the steps overshoot: 995 plus 10 stays at
    // 1000, and a negative step stops at 0.
    const int position = std::clamp(pgbProgress->value() + steps, 0, ProgressDialog::kMaximum);
    pgbProgress->setValue(position);
    // The position counts tenths of a percent, so 537 splits into 53 and 7 and reads 53.7%.
    lblPercent->setText(QString::fromStdString(Formatted(texts::ProgressFormat, position / 10, position % 10)));
}

void TfrmProgress::ShowProgress()
{
    show();
    raise();
}

void TfrmProgress::CloseProgress()
{
    hide();
}

void TfrmProgress::btnCancelClick()
{
    // Answering no leaves the flag as it was; it does not withdraw an earlier request.
    if (ui::AskYesNo(this, QMessageBox::Warning, Q(texts::WarningCaption), Q(texts::ReallyCancel),
                     QStringLiteral("ReallyCancel")))
        cancel_ = true;
}

void TfrmProgress::reject()
{
    // Escape asks like the cancel button; the dialog stays until the update closes it.
    btnCancelClick();
}

} // namespace moduleupdater
