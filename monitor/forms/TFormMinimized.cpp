/*
 * Shows the global traffic light in a small window of its own, fed by its own timer from the main
 * window's handler. Each tick turns the global snapshot into a picture index and changes the
 * picture only when that index differs from the shown one. The reset actions call the main
 * window's slots, so both views reset in the same way. The stay-on-top choice is read from the
 * settings on construction and written back when the window ends.
 */
#include "monitor/forms/TFormMinimized.h"

#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/forms/TrafficLightPictures.h"
#include "monitor/translator/TranslateForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor::forms {

// Has no parent widget, so Qt doesn't delete it along with the main window; main_ is a plain
// pointer and must stay valid as long as the timer runs.
TFormMinimized::TFormMinimized(TFormMain* mainWindow) : QDialog(nullptr, Qt::Tool), main_(mainWindow)
{
    setObjectName(QStringLiteral("FormMinimized"));
    ImageTrafficLight = new QLabel(this);
    ImageTrafficLight->setObjectName(QStringLiteral("ImageTrafficLight"));
    ImageTrafficLight->setAlignment(Qt::AlignCenter);
    auto* menus = new QMenuBar(this);
    QMenu* reset = menus->addMenu(QStringLiteral("Reset"));
    QAction* resetAll = reset->addAction(QStringLiteral("Reset all (Ferrovane)"));
    resetAll->setObjectName(QStringLiteral("ResetAll1"));
    QAction* resetCounters = reset->addAction(QStringLiteral("Reset all (Ferrovane + Time counters)"));
    resetCounters->setObjectName(QStringLiteral("ResetAllCounters1"));
    QMenu* view = menus->addMenu(QStringLiteral("View"));
    Stayontop1 = view->addAction(QStringLiteral("Stay on top"));
    Stayontop1->setObjectName(QStringLiteral("Stayontop1"));
    Stayontop1->setCheckable(true);
    QAction* normal = view->addAction(QStringLiteral("Normal view"));
    normal->setObjectName(QStringLiteral("Normalview1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menus);
    layout->addWidget(ImageTrafficLight, 1);
    resize(114, 163);
    connect(resetAll, &QAction::triggered, this, &TFormMinimized::ResetAll1Click);
    connect(resetCounters, &QAction::triggered, this, &TFormMinimized::ResetAllCounters1Click);
    connect(Stayontop1, &QAction::triggered, this, &TFormMinimized::Stayontop1Click);
    connect(normal, &QAction::triggered, this, &TFormMinimized::Normalview1Click);
    TimerDisplayUpdate = new QTimer(this);
    TimerDisplayUpdate->setInterval(MinimizedTickMs);
    connect(TimerDisplayUpdate, &QTimer::timeout, this, &TFormMinimized::TimerDisplayUpdateTimer);

    TranslateForm(this);
    if (main_) {
        setWindowTitle(main_->TitleText());
        // setChecked emits toggled but not triggered, so Stayontop1Click doesn't run here;
        // ApplyStayOnTop is called below for that reason, once the check mark is in place.
        if (TSettingsForm* settings = main_->SettingsForm())
            Stayontop1->setChecked(settings->Settings().MinimizedStayOnTop());
        // Shows the light at once instead of leaving the label empty until the first tick.
        TimerDisplayUpdateTimer();
        ApplyStayOnTop();
    }
    TimerDisplayUpdate->start();
}

void TFormMinimized::TimerDisplayUpdateTimer()
{
    if (!main_ || !main_->Handler())
        return;
    const int imageIndex = TrafficLightImageIndex(main_->Handler()->GetGlobalSnapshot());
    // shownImageIndex_ starts at -1, so the first index of 0 or more always sets a picture.
    if (imageIndex != shownImageIndex_) {
        ImageTrafficLight->setPixmap(TrafficLightPicture(imageIndex));
        shownImageIndex_ = imageIndex;
    }
}

void TFormMinimized::ResetAll1Click()
{
    if (main_)
        main_->ButtonResetTrafficLightClick();
}

void TFormMinimized::ResetAllCounters1Click()
{
    if (main_)
        main_->ResetWithTimeCounters1Click();
}

void TFormMinimized::Stayontop1Click() { ApplyStayOnTop(); }

// Goes through closeEvent, which stores the stay-on-top choice.
void TFormMinimized::Normalview1Click() { close(); }

void TFormMinimized::ApplyStayOnTop()
{
    // Must be read before the flag changes, as the window counts as hidden afterwards. In the
    // constructor it is false, so the window stays hidden until the caller shows it.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Stayontop1->isChecked());
    // Changing a window's flags hides it; a shown window is shown again.
    if (visible)
        show();
}

// Without a settings form the choice is dropped.
void TFormMinimized::StoreStayOnTop()
{
    if (main_ && main_->SettingsForm())
        main_->SettingsForm()->Settings().SetMinimizedStayOnTop(Stayontop1->isChecked());
}

void TFormMinimized::closeEvent(QCloseEvent* event)
{
    StoreStayOnTop();
    QDialog::closeEvent(event);
}

// Escape ends a dialog through reject and done, so the choice is stored here as well as in
// closeEvent. When one close passes through both, the same value is just written twice.
void TFormMinimized::done(int result)
{
    StoreStayOnTop();
    QDialog::done(result);
}

} // namespace monitor::forms
