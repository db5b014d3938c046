/*
 * Polls the head-station client on a timer and turns each new status text into the label's text
 * and the window's visibility. The timer starts in the constructor and runs while the window is
 * hidden, as its tick is what makes the window appear.
 */
#include "driver/forms/TMasterConnectForm.h"

#include "driver/core/DriverTexts.h"
#include "driver/core/HeadStationLink.h"
#include "driver/forms/ConnectionStatus.h"
#include "driver/forms/FormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quandrix {

using ui::Q;

TMasterConnectForm::TMasterConnectForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    using namespace forms::masterstatus;
    setObjectName(QStringLiteral("MasterConnectForm"));
    setWindowTitle(Q(GetProductName()));
    Label1 = new QLabel(Q(Heading), this);
    LabelState = new QLabel(Q(StateDesign), this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LabelState);
    setMinimumWidth(320);
    // Screen centre minus the form's own centre gives the top left corner: (960, 540) less (160,
    // 40) puts it at (800, 500).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setInterval(PeriodMs);
    connect(Timer1, &QTimer::timeout, this, &TMasterConnectForm::Timer1Timer);
    Timer1->start();
}

void TMasterConnectForm::Timer1Timer()
{
    const std::shared_ptr<HeadStationLink> link = CurrentHeadStation();
    const std::optional<std::string> text = NextMasterStatus(link.get());
    // No value means nothing to change, so label and visibility stay; an empty text is a value and
    // hides the window.
    if (!text)
        return;
    LabelState->setText(QString::fromStdString(*text));
    setVisible(!text->empty());
}

} // namespace quandrix
