#pragma once
// The about dialog: the tool's name and version, a notice, and links to the maker's and the product
// family's web sites, opened in the default browser.
#include <QDialog>

class QLabel;
class QPushButton;

namespace discovery {

class TAboutForm_Discovery : public QDialog {
    Q_OBJECT
public:
    TAboutForm_Discovery(QWidget* owner, const QString& title);

    QLabel* LabelNotice;
    QLabel* LinkMaker;
    QLabel* LinkFamily;
    QPushButton* ButtonOk;
};

} // namespace discovery
