/*
 * Shows progress from 0 to 100, restarted by each ShowPhase and moved on by Advance, both of which
 * process pending events before returning.
 */
#include "hid/ulvaster/ProgressForm.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ulvaster {

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    pgBar = new QProgressBar(this);
    pgBar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgBar);
    resize(360, 60);
}

void TfrmProgress::ShowPhase(const QString& caption, const QPoint& position)
{
    setWindowTitle(caption);
    accumulated_ = 0;
    pgBar->setValue(0);
    move(position);
    show();
    QCoreApplication::processEvents();
}

void TfrmProgress::Advance(double step)
{
    // The sum is kept as a double so that small steps are not lost: three steps of 0.4 make 1.2
    // and show 1, where truncating each step would stay at 0.
    accumulated_ = std::min(100.0, accumulated_ + step);
    pgBar->setValue(static_cast<int>(accumulated_));
    // The download runs on the GUI thread; this keeps the window alive between records.
    QCoreApplication::processEvents();
}

} // namespace ulvaster
