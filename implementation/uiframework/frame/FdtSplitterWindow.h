#pragma once
// The two-pane splitter of a control: the navigation tree on the left, the current view on the
// right. A double click on the bar leaves it where it is.
#include <QSplitter>

namespace uiframework {

class CFdtSplitterWindow : public QSplitter {
public:
    explicit CFdtSplitterWindow(QWidget* parent = nullptr) : QSplitter(Qt::Horizontal, parent)
    {
        setChildrenCollapsible(false);
    }
    QWidget* rightPane() const { return count() > 1 ? widget(1) : nullptr; }
    // Puts `window` in the right pane, taking out the one there (which stays alive, hidden).
    void setRightPane(QWidget* window);
};

} // namespace uiframework
