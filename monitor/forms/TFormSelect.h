#pragma once
// The entry form that edits one head station; its address and port can be filled from the discovery
// library.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace monitor::forms {

class TFormSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelect(QWidget* owner);

    QLineEdit* EditAddress = nullptr;
    QPushButton* DiscoverIPNrButton = nullptr;
    QLineEdit* EditPortNumber = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* EditUserName = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CheckBoxIgnoreWarnings = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

public slots:
    void DiscoverIPNrButtonClick();
    void Button1Click();
};

} // namespace monitor::forms
