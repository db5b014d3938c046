#pragma once
// The warning after a finished USB download: the head station restarts and must keep its power.
#include <QDialog>

class QPushButton;

namespace monitor::forms {

class TFormRestartWarning : public QDialog {
    Q_OBJECT
public:
    explicit TFormRestartWarning(QWidget* owner);
    QPushButton* ButtonClose = nullptr;
};

} // namespace monitor::forms
