/*
 * Lets the operator start an update only while exactly one head station is counted. Showing the
 * window starts a one-second timer; each tick asks the updater for a count and sets the status
 * text and the buttons from it. The start button runs the whole update inside its click handler,
 * with the timer stopped, and the updater's finished flag then decides what follows. Either
 * polling resumes, or the restart warning is shown and the window closes, which emits Closed.
 */
#include "hid/ulvaster/InstructionForm.h"

#include "hid/ulvaster/MainForm.h"
#include "hid/ulvaster/RestartWarningForm.h"
#include "hid/ulvaster/UlvasterTexts.h"
#include "platform/ui/Prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ulvaster {

TInstructionForm::TInstructionForm(TMainForm& mainForm, TRestartWarningForm& restartWarning, bool production,
    QWidget* parent)
    : QWidget(parent), mainForm_(mainForm), restartWarning_(restartWarning), production_(production)
{
    // The arguments must match the format's order and types: one C string, then two unsigned
    // numbers. Version 1 and 9 end the caption in "V1.9", and production mode appends its suffix
    // after that.
    QString caption = QString::asprintf(kInstructionCaption, kVendorName, kToolVersionMajor, kToolVersionMinor);
    if (production_)
        caption += kProductionSuffix;
    setWindowTitle(caption);

    auto* layout = new QVBoxLayout(this);
    for (const char* text : {"Steps to put the Head Station in firmware update mode:",
             "1. Remove all power from the Head Station and Power modules.", "(also remove the USB cable if connected)",
             "2. While holding down the navigation button, re-apply the power.",
             "(The red SF & IOF leds should now blink)",
             "3. Connect the mini-usb cable to the Head Station (and to a USB port on the PC).",
             "(The green USB led should go on)", "Current status:"})
        layout->addWidget(new QLabel(text, this));
    StatusLabel = new QLabel(kStatusDetecting, this);
    layout->addWidget(StatusLabel);
    auto* warning = new QLabel(
        "Warning: Firmware update can cause loss of data (e.g. logs, settings). Backup data if needed.", this);
    warning->setStyleSheet("color: red;");
    layout->addWidget(warning);

    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton("Start update", this);
    OkButton->setEnabled(false);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TInstructionForm::Timer1Timer);
    connect(OkButton, &QPushButton::clicked, this, &TInstructionForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TInstructionForm::CancelButtonClick);
}

void TInstructionForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TInstructionForm::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    event->accept();
    emit Closed();
}

void TInstructionForm::ShowStatus(const char* text, const char* colour)
{
    StatusLabel->setText(text);
    StatusLabel->setStyleSheet(QString("color: %1;").arg(colour));
}

void TInstructionForm::Timer1Timer()
{
    // Error results are negative, so -100 for a missing handle falls into the first branch and
    // reads as no head station. Button state is first reset to "not ready", and just a count of 1
    // reverses it, so Enter starts an update only then.
    const int count = mainForm_.Updater().CountHeadStations();
    OkButton->setEnabled(false);
    OkButton->setDefault(false);
    CancelButton->setDefault(true);
    if (count <= 0) {
        ShowStatus(kNoHeadStation, "red");
    } else if (count >= 2) {
        ShowStatus(kTooManyHeadStations, "red");
    } else {
        ShowStatus(kHeadStationReady, "blue");
        OkButton->setEnabled(true);
        CancelButton->setDefault(false);
        OkButton->setDefault(true);
    }
}

void TInstructionForm::OkButtonClick()
{
    // The update processes events whenever the progress window advances. Disabling the window and
    // stopping the timer keep a second click or a device count from running in the middle of a
    // transfer.
    setEnabled(false);
    Timer1->stop();
    StatusLabel->setText(kStatusBusy);
    // Starts from false, so that a true after the run belongs to this run and not to an earlier
    // one.
    mainForm_.Updater().ClearUpdateFinished();
    mainForm_.RunUpdateWithoutSender();
    setEnabled(true);
    // Production mode keeps the window open even after a success, ready for the next head station;
    // otherwise a failed run returns to polling for another try.
    if (production_ || !mainForm_.Updater().UpdateFinished()) {
        Timer1->start();
        return;
    }
    hide();
    ui::Prompt(restartWarning_);
    close();
}

void TInstructionForm::CancelButtonClick() { close(); }

} // namespace ulvaster
