#pragma once
// The confirmation both firmware updates show before anything is sent: what is about to happen,
// warning rows, and a check box the user must tick before "Confirm" is enabled.
#include "monitor/forms/UpdateConfirmation.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace monitor::forms {

class TFormFirmwareUpdateConfirm : public QDialog {
    Q_OBJECT
public:
    // The remote update of the summary's selected head stations.
    TFormFirmwareUpdateConfirm(QWidget* owner, const UpdateSummary& summary);
    // A USB update of one head station.
    explicit TFormFirmwareUpdateConfirm(QWidget* owner);

    QLabel* LabelMessage = nullptr;
    QFrame* PanelWarnings = nullptr;
    QCheckBox* CheckBoxConfirm = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    // The warning rows shown, in order.
    QStringList WarningTexts() const;

public slots:
    void CheckBoxConfirmClick();

private:
    void Build(const ConfirmationText& text);
};

} // namespace monitor::forms
