#include "monitor/forms/TFormUsbUpdate.h"

#include "monitor/forms/TFormRestartWarning.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/UpdateTexts.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/usbupdate/UsbUpdateFormat.h"
#include "monitor/usbupdate/UsbUpdateService.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

namespace us = monitor::usbupdate;

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void SetColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A label text where "&&" stands for one ampersand.
QString Ampersands(const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("&&"), QStringLiteral("&")); }

} // namespace

TFormUsbUpdate::TFormUsbUpdate(QWidget* owner, bool writeLogFiles, const package::ZanDrolixPackage* package)
    : QDialog(owner), service_(std::make_unique<UsbUpdateService>(package, writeLogFiles))
{
    Build(package);
}

TFormUsbUpdate::TFormUsbUpdate(QWidget* owner, bool writeLogFiles, const package::ZanDrolixPackage* package,
                               win32::Clock& clock)
    : QDialog(owner), service_(std::make_unique<UsbUpdateService>(package, writeLogFiles, clock))
{
    Build(package);
}

TFormUsbUpdate::~TFormUsbUpdate()
{
    TimerDisplayUpdate->stop();
    service_.reset();
}

void TFormUsbUpdate::Build(const package::ZanDrolixPackage* package)
{
    setObjectName(QStringLiteral("FormUsbUpdate"));
    setWindowTitle(QString::fromUtf8(UsbUpdateCaption));

    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("PanelPackageInfo"));
    LabelSelectedFileValue = ui::NewLabel(info, "LabelSelectedFileValue", "");
    LabelFileVersionValue = ui::NewLabel(info, "LabelFileVersionValue", "");
    auto* infoLayout = new QGridLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(ui::NewLabel(info, "LabelSelectedFile", SelectedFileLabel), 0, 0);
    infoLayout->addWidget(LabelSelectedFileValue, 0, 1);
    infoLayout->addWidget(ui::NewLabel(info, "LabelFileVersion", FileVersionLabel), 1, 0);
    infoLayout->addWidget(LabelFileVersionValue, 1, 1);
    infoLayout->setColumnStretch(1, 1);

    auto* status = new QFrame(this);
    status->setObjectName(QStringLiteral("PanelUpdateStatus"));
    QLabel* statusCaption = ui::NewLabel(status, "LabelStatusCaption", StatusCaption);
    SetBold(statusCaption);
    LabelStatusValue = ui::NewLabel(status, "LabelStatusValue", "");
    SetBold(LabelStatusValue);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(statusCaption);
    statusLayout->addWidget(LabelStatusValue, 1);

    ProgressBarUpdate = new QProgressBar(this);
    ProgressBarUpdate->setObjectName(QStringLiteral("ProgressBarUpdate"));
    ProgressBarUpdate->setRange(0, 100);
    ProgressBarUpdate->setTextVisible(false);
    ProgressBarUpdate->hide();
    ButtonClose = new QPushButton(QString::fromUtf8(CloseCaption), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonApplyUpdate = new QPushButton(QString::fromUtf8(ApplyToConnected), this);
    ButtonApplyUpdate->setObjectName(QStringLiteral("ButtonApplyUpdate"));
    ButtonApplyUpdate->setEnabled(false);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormUsbUpdate::reject);
    connect(ButtonApplyUpdate, &QPushButton::clicked, this, &TFormUsbUpdate::ButtonApplyUpdateClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonApplyUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::NewLabel(this, "LabelMessage", UsbUpdateMessage));
    layout->addWidget(info);
    layout->addWidget(ui::NewLabel(this, "LabelExplainSteps", ExplainSteps));
    layout->addWidget(ui::NewLabel(this, "LabelStep1", Step1));
    QLabel* step2 = ui::NewLabel(this, "LabelStep2", Step2);
    layout->addWidget(step2);
    layout->addWidget(ui::NewLabel(this, "LabelStep3", Step3));
    layout->addWidget(status);
    layout->addWidget(ProgressBarUpdate);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TimerDisplayUpdate = new QTimer(this);
    TimerDisplayUpdate->setObjectName(QStringLiteral("TimerDisplayUpdate"));
    TimerDisplayUpdate->setInterval(UsbUpdateTickMs);
    connect(TimerDisplayUpdate, &QTimer::timeout, this, &TFormUsbUpdate::TimerDisplayUpdateTimer);

    TranslateForm(this);
    // A Qt label shows "&&" as it is: the doubled ampersand of the text stands for one.
    step2->setText(Ampersands(step2->text().toUtf8().constData()));
    const QString path = QString::fromStdString(package->GetFileName());
    LabelSelectedFileValue->setText(LabelSelectedFileValue->fontMetrics().elidedText(path, Qt::ElideMiddle, 400));
    LabelSelectedFileValue->setToolTip(path);
    LabelFileVersionValue->setText(QString::fromStdString(package->GetVersionText()));
    TimerDisplayUpdateTimer();
    TimerDisplayUpdate->start();
}

void TFormUsbUpdate::TimerDisplayUpdateTimer()
{
    char text[1024];
    const int state = service_->GetStateText(text, sizeof text);
    LabelStatusValue->setText(QString::fromUtf8(text));
    const bool red = state == us::StateNoDevice || state == us::StateTooManyDevices || state == us::StateError;
    SetColour(LabelStatusValue, red ? Qt::red : Qt::blue);
    busy_ = state >= us::StateConnecting && state <= us::StateApplying;
    ProgressBarUpdate->setVisible(busy_);
    ProgressBarUpdate->setValue(static_cast<int>(service_->GetProgress()));
    ButtonApplyUpdate->setEnabled(state == us::StateReady);
    ButtonClose->setEnabled(!busy_);
    if (service_->TakeRestartPending()) {
        TimerDisplayUpdate->stop();
        {
            TFormRestartWarning warning(this);
            ui::Prompt(warning);
        }
        TimerDisplayUpdate->start();
    }
}

void TFormUsbUpdate::ButtonApplyUpdateClick()
{
    TFormFirmwareUpdateConfirm confirm(this);
    if (ui::Prompt(confirm) == QDialog::Accepted)
        service_->RequestStart();
}

bool TFormUsbUpdate::FormCloseQuery()
{
    if (!busy_)
        return true;
    ui::ShowMessageBox(this, QMessageBox::Question, windowTitle(), QString::fromStdString(TranslateUiText(WaitForUpdate)),
                       QMessageBox::Ok, QStringLiteral("WaitBox"));
    return false;
}

void TFormUsbUpdate::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TFormUsbUpdate::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

} // namespace monitor::forms
