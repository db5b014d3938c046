#pragma once
// The progress dialog of a module update: a bar from 0 to 1000 (a tenth of a percent each), the
// percentage, and a cancel button that asks before it sets the cancel request the update reads.
#include "moduleupdater/core/UpdaterUi.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace moduleupdater {

class TfrmProgress : public QDialog, public ProgressDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void SetCaption(const char* caption) override;
    void ResetProgress() override;
    void StepProgress(int steps) override;
    void ShowProgress() override;
    void CloseProgress() override;
    bool CancelRequested() const override { return cancel_; }
    void SetCancelRequest(bool requested) override { cancel_ = requested; }

    int Position() const;

    QProgressBar* pgbProgress;
    QLabel* lblPercent;
    QPushButton* btnCancel;

public slots:
    void btnCancelClick();

protected:
    void reject() override;

private:
    bool cancel_ = true;
};

} // namespace moduleupdater
