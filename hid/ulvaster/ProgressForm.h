#pragma once
// The progress window of one download phase; its caption names the phase.
#include <QDialog>

class QProgressBar;

namespace ulvaster {

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void ShowPhase(const QString& caption, const QPoint& position);
    // Adds a step (at most to 100) and lets the window repaint.
    void Advance(double step);
    double Value() const { return accumulated_; }

    QProgressBar* pgBar;

private:
    double accumulated_ = 0;
};

} // namespace ulvaster
