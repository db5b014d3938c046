/*
 * Builds the main window with its tray icon and menu, then runs on two timers: one copies the
 * head-station connection state into the fields, the other serves requests for the web page.
 * Closing goes through closeEvent, where canClose_ decides between hiding and ending. CloseProgram
 * and the end of the desktop session set that flag, and nothing here clears it. An event filter on
 * the application object catches the key combination for the debug form.
 */
#include "driver/forms/TMainAppForm.h"

#include "driver/core/DiagnosticLog.h"
#include "driver/core/DriverTexts.h"
#include "driver/core/HeadStationLink.h"
#include "driver/forms/ConnectionStatus.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/DesktopServices.h"
#include "driver/forms/RoundIndicator.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quandrix {

using ui::Q;

namespace {

constexpr QSize PictureSize(96, 96);

// The product picture: a head station with its plug-in modules, drawn on the form's colour.
QPixmap ProductPicture(const QColor& background)
{
    // A new pixmap has undefined contents, so it is filled before anything is drawn on it.
    QPixmap picture(PictureSize);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(70, 110, 170));
    painter.drawRoundedRect(QRectF(8, 14, 30, 68), 3, 3);
    const QColor modules[] = {QColor(200, 200, 200), QColor(230, 190, 60), QColor(200, 200, 200)};
    // Modules are 14 wide at a step of 16, which leaves gaps of 2. The last one starts at 40 + 2 *
    // 16 = 72 and ends at 86, inside the 96-pixel picture.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(modules[i]);
        painter.drawRoundedRect(QRectF(40 + i * 16, 18, 14, 60), 2, 2);
    }
    painter.setBrush(QColor(0, 200, 0));
    painter.drawEllipse(QRectF(14, 22, 6, 6));
    return picture;
}

// The tray icon: a small round "Q" in the product's blue.
QIcon TrayPicture()
{
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(70, 110, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(icon.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(icon);
}

} // namespace

// SystemTrayAvailable picks the window kind once, here. HideOrMinimise and Timer1Timer ask again
// each time, so a notification area that appears later changes how the form hides but not its
// window flags.
TMainAppForm::TMainAppForm(QWidget* parent)
    // Without a notification area the form is the driver's only window, so it gets a minimise box.
    : QWidget(parent, SystemTrayAvailable() ? Qt::Dialog : Qt::Window)
{
    using namespace forms::mainform;
    setObjectName(QStringLiteral("MainAppForm"));
    setWindowTitle(QString::fromStdString(GetVersionText(false)));

    GroupBox1 = new QGroupBox(Q(StatusGroup), this);
    auto* grid = new QGridLayout(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    int row = 0;
    // The order of the pairs fixes the rows: status 0, address 1, port 2. The row counter advances
    // only in the second addWidget, so a label and its field share a row.
    for (auto [label, edit] : {std::pair{StatusLabel, Edit3}, std::pair{AddressLabel, Edit1}, std::pair{PortLabel, Edit2}}) {
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(Q(label), GroupBox1), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    Shape1 = new RoundIndicator(GroupBox1);
    grid->addWidget(Shape1, 0, 2, Qt::AlignCenter);

    Image1 = new QLabel(this);
    Image1->setPixmap(ProductPicture(palette().color(QPalette::Window)));

    ButtonShutdown = new QPushButton(Q(ShutdownButton), this);
    ButtonClose = new QPushButton(Q(HideButton), this);
    Button1 = new QPushButton(Q(BrowseButton), this);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonShutdown);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Must follow the filling of the layouts, because the size comes from their hint. The width is
    // at least 420 and the height is the hint's own: a hint of 380 x 200 gives 420 x 200, while
    // 500 x 200 stays as it is.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    PopupMenu1 = new QMenu(this);
    Shutdown1 = PopupMenu1->addAction(Q(MenuShutdown));
    PopupMenu1->addSeparator();
    Hide1 = PopupMenu1->addAction(Q(MenuHide));
    Show1 = PopupMenu1->addAction(Q(MenuShow));

    TrayIcon1 = new QSystemTrayIcon(TrayPicture(), this);
    TrayIcon1->setToolTip(Q(GetProductName()));
    TrayIcon1->setContextMenu(PopupMenu1);
    // Without a notification area (a bare session, the offscreen platform) there is no tray icon to
    // show; the status timer keeps trying, so a panel that starts later gets it.
    if (SystemTrayAvailable())
        TrayIcon1->show();

    Timer1 = new QTimer(this);
    Timer1->setInterval(StatusPeriodMs);
    // "Show" asks for the web page from a client's thread; this timer opens it on the user-interface
    // thread, for the button as well.
    TimerExecute = new QTimer(this);
    TimerExecute->setInterval(ExecutePeriodMs);

    connect(ButtonShutdown, &QPushButton::clicked, this, &TMainAppForm::ButtonShutdownClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TMainAppForm::ButtonCloseClick);
    connect(Button1, &QPushButton::clicked, this, &TMainAppForm::Button1Click);
    connect(Shutdown1, &QAction::triggered, this, &TMainAppForm::ButtonShutdownClick);
    connect(Hide1, &QAction::triggered, this, &TMainAppForm::Hide1Click);
    connect(Show1, &QAction::triggered, this, &TMainAppForm::Show1Click);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, &TMainAppForm::TrayIcon1Click);
    connect(Timer1, &QTimer::timeout, this, &TMainAppForm::Timer1Timer);
    connect(TimerExecute, &QTimer::timeout, this, &TMainAppForm::TimerExecuteTimer);
    // The end of the desktop session ends the driver.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { canClose_ = true; });

    // A filter on the application object sees the events of the other windows too, which a key
    // handler of this form would not.
    qApp->installEventFilter(this);
    // The first call fills the fields without waiting for a tick. It uses the tray icon, the edits
    // and the indicator, so it has to come after they are created.
    Timer1Timer();
    Timer1->start();
    TimerExecute->start();
}

TMainAppForm::~TMainAppForm()
{
    // Taken off first, so events sent while the child widgets are destroyed no longer pass through
    // this form.
    qApp->removeEventFilter(this);
}

void TMainAppForm::CloseProgram()
{
    // The flag must be set before close(), which runs closeEvent at once; otherwise the form would
    // only hide.
    canClose_ = true;
    close();
}

// Every way of closing the window ends up here. While canClose_ is false the event is refused and
// the form hidden instead, so Closed is emitted only for a real end.
void TMainAppForm::closeEvent(QCloseEvent* event)
{
    if (!canClose_) {
        event->ignore();
        HideOrMinimise();
        return;
    }
    event->accept();
    // The icon stays hidden from here on, since Timer1Timer does not show it again once canClose_
    // is set.
    TrayIcon1->hide();
    emit Closed();
}

// The event type is checked before the cast to QKeyEvent. Alt must still be down when F11 is
// released, and further modifiers do not matter. The release is swallowed even when no debug form
// is set, so the focused widget does not get it.
bool TMainAppForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F11 && (key->modifiers() & Qt::AltModifier) != 0) {
            if (debugForm_ != nullptr) {
                debugForm_->show();
                debugForm_->raise();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainAppForm::ButtonShutdownClick()
{
    // Answering no leaves both the connection and the form as they were.
    if (!ui::AskYesNo(this, QMessageBox::Question, QStringLiteral("Confirm"), Q(forms::mainform::ConfirmShutdown),
                      QStringLiteral("ConfirmShutdown")))
        return;
    // The connection is ended before CloseProgram, which does not disconnect by itself and whose
    // Closed signal ends the program. The shared pointer keeps the link alive during the call, and
    // an empty one skips it.
    if (std::shared_ptr<HeadStationLink> link = CurrentHeadStation())
        link->TcpDisconnect();
    CloseProgram();
}

// Goes through closeEvent like the window's own close box, so it hides the form unless canClose_
// is already set.
void TMainAppForm::ButtonCloseClick() { close(); }

void TMainAppForm::Hide1Click() { HideOrMinimise(); }

void TMainAppForm::HideOrMinimise()
{
    // Without this check showMinimized would bring a hidden form back as a minimised window.
    if (!isVisible())
        return;
    if (SystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void TMainAppForm::Show1Click()
{
    // Clears only the minimised bit, so a maximised state survives. show() alone would leave a
    // minimised window minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainAppForm::TrayIcon1Click(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as a middle click, do nothing here; the context menu is opened by the
    // tray icon itself.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        Show1Click();
}

void TMainAppForm::Timer1Timer()
{
    // Testing canClose_ keeps a tick from bringing back the icon that closeEvent has hidden.
    if (!TrayIcon1->isVisible() && !canClose_ && SystemTrayAvailable())
        TrayIcon1->show();
    // The local shared pointer keeps the link alive while DescribeConnection works on the raw
    // pointer, which is null when there is no link.
    const std::shared_ptr<HeadStationLink> link = CurrentHeadStation();
    const ConnectionStatus status = DescribeConnection(link.get());
    Edit3->setText(QString::fromStdString(status.status));
    Edit1->setText(QString::fromStdString(status.address));
    Edit2->setText(QString::fromStdString(status.port));
    Shape1->SetColour(status.colour);
}

// Only leaves a request; the page is opened at a later tick by TimerExecuteTimer.
void TMainAppForm::Button1Click() { RequestWebPage(); }

void TMainAppForm::TimerExecuteTimer()
{
    // Reports a page that could not be opened. The text goes to the diagnostic log before the box
    // is shown, and TPipeTestForm displays that log.
    ServeWebPageRequest(pageOpener_, [this](const std::string& url, const std::string& message) {
        const QString text = ui::PageNotOpened(QString::fromStdString(url), QString::fromStdString(message));
        DiagnosticLog().AddLine(text.toStdString());
        ui::ShowOpenFailure(this, QStringLiteral("Error"), text);
    });
}

} // namespace quandrix
