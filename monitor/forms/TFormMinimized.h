#pragma once
// The small window of the "Minimized view": only the global traffic light, optionally on top of all
// other windows, with the two reset actions and the way back to the normal view.
#include <QDialog>

class QAction;
class QLabel;
class QTimer;

namespace monitor::forms {

class TFormMain;

class TFormMinimized : public QDialog {
    Q_OBJECT
public:
    explicit TFormMinimized(TFormMain* mainWindow);

    int ShownImageIndex() const { return shownImageIndex_; }

    QLabel* ImageTrafficLight = nullptr;
    QTimer* TimerDisplayUpdate = nullptr;
    QAction* Stayontop1 = nullptr;

public slots:
    void TimerDisplayUpdateTimer();
    void ResetAll1Click();
    void ResetAllCounters1Click();
    void Stayontop1Click();
    void Normalview1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void ApplyStayOnTop();
    void StoreStayOnTop();

    TFormMain* main_;
    int shownImageIndex_ = -1;
};

} // namespace monitor::forms
