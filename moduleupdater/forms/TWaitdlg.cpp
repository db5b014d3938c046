/*
 * Shows the progress of a long sequence that keeps the GUI thread busy. SetWaitText stores the
 * texts, and Repaint copies them to the labels, either at once through the flags or later through
 * the timer. RefreshWait limits how often that happens and also lets pending events run. ShowWait
 * starts the timer and CloseWait stops it.
 */
#include "moduleupdater/forms/TWaitdlg.h"

#include "moduleupdater/forms/UpdaterFormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace moduleupdater {

using ui::Q;

namespace {

// Keeps a text within the dialog's 200-character buffers.
std::string Bounded(const char* text)
{
    // One character less than the buffer size is kept, which leaves room for a closing zero.
    std::string kept(text);
    if (kept.size() >= texts::WaitTextSize)
        kept.resize(texts::WaitTextSize - 1);
    return kept;
}

} // namespace

TWaitdlg::TWaitdlg(QWidget* parent, win32::Clock& clock)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , clock_(clock)
{
    setObjectName(QStringLiteral("Waitdlg"));
    setWindowTitle(Q(texts::WaitCaption));
    setModal(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Button1 = new QPushButton(Q(texts::WaitButton), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
    setMinimumWidth(360);
    Timer1 = new QTimer(this);
    Timer1->setInterval(texts::WaitTimerMs);
    connect(Timer1, &QTimer::timeout, this, &TWaitdlg::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TWaitdlg::CloseWait);
}

void TWaitdlg::ShowWait(bool hideButton, const char* caption, const char* buttonText)
{
    // A null caption keeps the title the window has now, while the button text is set anew on each
    // call.
    if (caption != nullptr)
        setWindowTitle(QString::fromUtf8(caption));
    Button1->setText(buttonText != nullptr ? QString::fromUtf8(buttonText) : Q(texts::WaitButton));
    closable_ = true;
    show();
    // Counting starts here, so the first unforced refresh waits for the full repaint interval.
    lastRepaint_ = clock_.now();
    Button1->setVisible(!hideButton);
    Timer1->start();
}

// A null text keeps the stored one. Flag 1 forces a refresh that also handles events, flag 2
// repaints without handling them, and 3 does both. With 0 the text waits for a later refresh.
void TWaitdlg::SetWaitText(const char* detail, const char* message, int flags)
{
    if (detail != nullptr)
        detail_ = Bounded(detail);
    if (message != nullptr)
        message_ = Bounded(message);
    if ((flags & 1) != 0)
        RefreshWait(true);
    if ((flags & 2) != 0)
        Repaint();
}

void TWaitdlg::RefreshWait(bool force)
{
    if (!isVisible())
        return;
    const auto now = clock_.now();
    // With an interval of 25 ms, a call after 25 ms is skipped and one after 26 ms goes through.
    if (!force && now - lastRepaint_ <= std::chrono::milliseconds(texts::WaitRepaintMs))
        return;
    QCoreApplication::processEvents();
    // The clock is read again because handling the events may have taken a while.
    lastRepaint_ = clock_.now();
    Repaint();
}

void TWaitdlg::Repaint()
{
    Label2->setText(QString::fromStdString(message_));
    Label1->setText(QString::fromStdString(detail_));
    // Paints immediately; a queued update would wait until the busy GUI thread got back to its
    // event loop.
    repaint();
    ++repaints_;
}

void TWaitdlg::CloseWait()
{
    Timer1->stop();
    // Set before close(), because closeEvent ignores the request while this is false.
    closable_ = true;
    close();
}

void TWaitdlg::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TWaitdlg::Timer1Timer()
{
    RefreshWait(false);
}

void TWaitdlg::showEvent(QShowEvent* event)
{
    // Clears the labels so that the last sequence's text does not flash up; the stored strings
    // stay until SetWaitText replaces them.
    Label1->clear();
    Label2->clear();
    QDialog::showEvent(event);
}

void TWaitdlg::closeEvent(QCloseEvent* event)
{
    if (closable_)
        event->accept();
    else
        event->ignore();
}

void TWaitdlg::reject()
{
    // Escape does not close the status dialog while a sequence still runs behind it.
    if (closable_)
        QDialog::reject();
}

} // namespace moduleupdater
