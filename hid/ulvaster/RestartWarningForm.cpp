/*
 * Keeps a closing countdown beside a Close button: showing the dialog restarts the count, and
 * either the timer or the button stops it and accepts the dialog.
 */
#include "hid/ulvaster/RestartWarningForm.h"

#include "hid/ulvaster/UlvasterTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ulvaster {

TRestartWarningForm::TRestartWarningForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Warning");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Head Station is restarting", this));
    auto* warning = new QLabel("DO NOT remove the power until the led animation is finished!!", this);
    warning->setStyleSheet("color: red; font-weight: bold;");
    layout->addWidget(warning);
    layout->addWidget(new QLabel("(this takes approx 3 minutes)", this));
    OkButton = new QPushButton("Close", this);
    OkButton->setDefault(true);
    layout->addWidget(OkButton, 0, Qt::AlignHCenter);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(OkButton, &QPushButton::clicked, this, &TRestartWarningForm::OkButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TRestartWarningForm::Timer1Timer);
}

void TRestartWarningForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TRestartWarningForm::FormShow()
{
    // Counting restarts at each showing, so a dialog shown a second time gets its full period
    // again.
    seconds_ = 0;
    Timer1->start();
}

void TRestartWarningForm::Timer1Timer()
{
    // The count is raised before the comparison, so with a limit of 240 the ticks 1 to 240 leave
    // the dialog open and the 241st closes it.
    if (++seconds_ > kRestartWarningSeconds) {
        Timer1->stop();
        accept();
    }
}

void TRestartWarningForm::OkButtonClick()
{
    // Stopped before accepting, so the timer does not go on counting behind a closed dialog.
    Timer1->stop();
    accept();
}

} // namespace ulvaster
