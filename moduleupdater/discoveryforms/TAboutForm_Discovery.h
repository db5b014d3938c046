#pragma once
// The discovery window's about box: the makers' names and their web links, opened in the browser.
#include <QDialog>

namespace moduleupdater {

class TAboutForm_Discovery : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm_Discovery(QWidget* parent = nullptr);
};

} // namespace moduleupdater
