#pragma once
// The status dialog shown while the updater connects or reads the module list: two centred lines of
// text (a message above, a detail below), repainted at most every 25 ms unless forced, so a long
// protocol sequence on the GUI thread still shows its progress.
#include "moduleupdater/core/UpdaterUi.h"
#include "platform/win32/Clock.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace moduleupdater {

class TWaitdlg : public QDialog, public UiHooks {
    Q_OBJECT
public:
    explicit TWaitdlg(QWidget* parent = nullptr, win32::Clock& clock = win32::Clock::system());

    // caption and buttonText may be null (the designed caption stays; the button reads "Ok").
    void ShowWait(bool hideButton, const char* caption, const char* buttonText);
    void SetWaitText(const char* detail, const char* message, int flags) override;
    void RefreshWait(bool force);
    void CloseWait();
    void ProcessMessages() override;

    // How often the labels were written and the dialog repainted.
    int Repaints() const { return repaints_; }

    QLabel* Label1; // detail, lower line
    QLabel* Label2; // message, upper line
    QPushButton* Button1;
    QTimer* Timer1;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Repaint();

    win32::Clock& clock_;
    std::string detail_;
    std::string message_;
    win32::Clock::TimePoint lastRepaint_ {};
    bool closable_ = false;
    int repaints_ = 0;
};

} // namespace moduleupdater
