#pragma once
// The driver's main form: the state of the connection to the head station, shut-down, hiding, and the
// head station's web page. The program starts with the form hidden and its tray icon showing; closing
// the form only hides it (minimises it where no notification area holds the tray icon), unless the
// program is ending (shut-down, end of the desktop session, loss of the command client), and then the
// form's Closed signal ends the program.
#include "driver/core/WebPageOpener.h"

#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace quandrix {

class RoundIndicator;

class TMainAppForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainAppForm(QWidget* parent = nullptr);
    ~TMainAppForm() override;

    // The form Alt+F11 shows (the traffic log viewer).
    void SetDebugForm(QWidget* form) { debugForm_ = form; }
    // How "Browse to website" hands the page to the desktop.
    void SetPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }

    bool CanClose() const { return canClose_; }
    // Ends the program without asking: sets the can-close flag and closes the form.
    void CloseProgram();

    QGroupBox* GroupBox1;
    QLineEdit* Edit3; // status
    QLineEdit* Edit1; // address
    QLineEdit* Edit2; // port
    RoundIndicator* Shape1;
    QLabel* Image1;
    QPushButton* ButtonShutdown;
    QPushButton* ButtonClose;
    QPushButton* Button1;
    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* Shutdown1;
    QAction* Hide1;
    QAction* Show1;
    QTimer* Timer1;
    QTimer* TimerExecute;

signals:
    // The form closed for good: the program ends.
    void Closed();

public slots:
    void ButtonShutdownClick();
    void ButtonCloseClick();
    void Hide1Click();
    void Show1Click();
    void TrayIcon1Click(QSystemTrayIcon::ActivationReason reason);
    void Timer1Timer();
    void Button1Click();
    void TimerExecuteTimer();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hides the form into the tray; without a notification area to bring it back from, minimises it.
    void HideOrMinimise();

    bool canClose_ = false;
    QWidget* debugForm_ = nullptr;
    PageOpener pageOpener_ = OpenWithDesktop;
};

} // namespace quandrix
