/*
 * Shows what a firmware update is about to do and lets the user confirm or cancel it. Both
 * constructors turn their case into a ConfirmationText and hand it to Build, which creates the
 * controls, translates the fixed captions and then adds the message and the warning rows. The OK
 * button starts disabled and follows the check box, while Cancel stays usable throughout.
 * WarningTexts reads the rows back from the panel's child labels, so no second list has to be kept
 * in step.
 */
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/forms/Flexwarnings.h"
#include "monitor/forms/UpdateTexts.h"
#include "monitor/translator/TranslateForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor::forms {

TFormFirmwareUpdateConfirm::TFormFirmwareUpdateConfirm(QWidget* owner, const UpdateSummary& summary) : QDialog(owner)
{
    Build(RemoteConfirmationText(summary));
}

TFormFirmwareUpdateConfirm::TFormFirmwareUpdateConfirm(QWidget* owner) : QDialog(owner)
{
    Build(UsbConfirmationText());
}

void TFormFirmwareUpdateConfirm::Build(const ConfirmationText& text)
{
    setObjectName(QStringLiteral("FormFirmwareUpdateConfirm"));
    setWindowTitle(QString::fromUtf8(ConfirmCaption));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    PanelWarnings = new QFrame(this);
    PanelWarnings->setObjectName(QStringLiteral("PanelWarnings"));
    PanelWarnings->setMinimumWidth(480);
    PanelWarnings->hide();
    CheckBoxConfirm = new QCheckBox(QString::fromUtf8(ConfirmCheck), this);
    CheckBoxConfirm->setObjectName(QStringLiteral("CheckBoxConfirm"));
    ButtonOk = new QPushButton(QString::fromUtf8(ConfirmButton), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonOk->setEnabled(false);
    ButtonCancel = new QPushButton(QString::fromUtf8(CancelCaption), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // The clicked signal comes from the user's clicks, not from setChecked, so code that ticks the
    // box itself must also call CheckBoxConfirmClick.
    connect(CheckBoxConfirm, &QCheckBox::clicked, this, &TFormFirmwareUpdateConfirm::CheckBoxConfirmClick);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelMessage);
    layout->addWidget(PanelWarnings);
    layout->addWidget(CheckBoxConfirm);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so it grows with the rows added below and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // This runs while the message is still empty and no row exists, so it meets the fixed captions
    // alone.
    TranslateForm(this);

    // The composed texts are translated already.
    LabelMessage->setText(QString::fromStdString(text.message));
    unsigned number = 0;
    for (const std::string& row : text.rows)
        AddFlexWarning(this, PanelWarnings, number++, QString::fromStdString(row), -1);
    // The panel stands in a layout: its rows' height is its least height.
    PanelWarnings->setMinimumHeight(PanelWarnings->height());
}

QStringList TFormFirmwareUpdateConfirm::WarningTexts() const
{
    QStringList texts;
    // Build numbers the rows from 0 without gaps, so the first missing number ends the list: with
    // two rows, Value0 and Value1 are read and Value2 stops the loop.
    for (unsigned number = 0;; ++number) {
        auto* value = PanelWarnings->findChild<QLabel*>(QStringLiteral("Value%1").arg(number));
        if (!value)
            return texts;
        texts << value->text();
    }
}

void TFormFirmwareUpdateConfirm::CheckBoxConfirmClick() { ButtonOk->setEnabled(CheckBoxConfirm->isChecked()); }

} // namespace monitor::forms
