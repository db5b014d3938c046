#pragma once
// Asks for the head station's administrator password (at most 16 characters, shown as '*'). The
// main form takes the password once and clears it (TakePassword), so it is never kept for the rest
// of the run.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace moduleupdater {

class TfrmPassWd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassWd(QWidget* parent = nullptr);

    // The accepted password; it and the edit are emptied.
    std::string TakePassword();

    QLabel* Label1;
    QLineEdit* edPasswd;
    QPushButton* btnOk;

public slots:
    void btnOkClick();

private:
    std::string password_;
};

} // namespace moduleupdater
