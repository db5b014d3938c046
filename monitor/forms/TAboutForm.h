#pragma once
// The about box: the program's name and version, the maker's notice and two web links.
#include <QDialog>

class QLabel;
class QPushButton;

namespace monitor::forms {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner);

    QLabel* LabelVersion = nullptr;
    QLabel* LabelCopyright = nullptr;
    QLabel* LabelMakerSite = nullptr;
    QLabel* LabelProductSite = nullptr;
    QPushButton* ButtonOk = nullptr;
};

} // namespace monitor::forms
