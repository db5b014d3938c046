#pragma once
// The outcome of a remote action on one or more head stations: one sentence, and for several devices
// a table the user folds out with "Details".
#include "monitor/core/ActionResponseItem.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace monitor::forms {

class TFormActionResult : public QDialog {
    Q_OBJECT
public:
    TFormActionResult(QWidget* owner, const ActionResponseList& list, const QString& title);

    QLabel* LabelMessage = nullptr;
    QPushButton* ButtonDetails = nullptr;
    QPushButton* ButtonClose = nullptr;
    QTreeWidget* ListViewResponses = nullptr;

    bool Expanded() const { return expanded_; }

public slots:
    void ButtonDetailsClick();
    void ButtonCloseClick();

private:
    void Fold(bool expand);

    QWidget* buttonPanel_ = nullptr;
    int expandedHeight_ = 0;
    bool expanded_ = false;
    bool widenedForColumns_ = false;
};

// -1 for a null title; 0, showing nothing, when `always` is false and no device failed; else the
// dialog is shown modally over the owner (the main window when none is given) and 1 returned.
int ShowActionResults(const char* title, const ActionResponseList& list, bool always, QWidget* owner = nullptr);

// The window that owns dialogs when their caller names none (the main window sets itself).
void SetMainForm(QWidget* form);
QWidget* MainForm();

} // namespace monitor::forms
