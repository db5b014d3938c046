#pragma once
// The etched line of a caption: a shadow row and a highlight row under it, in the middle.
#include <QWidget>

namespace uiframework {

class CSeparator : public QWidget {
public:
    explicit CSeparator(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace uiframework
