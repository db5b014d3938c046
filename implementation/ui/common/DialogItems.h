#pragma once
// The windows of a view built after its dialog template: placed in the template's dialog units and
// found again by their item id.
#include <QPointer>

#include <map>

class QWidget;

namespace ui {

// Dialog units of the views' font to pixels.
inline int DialogX(int du) { return du * 3 / 2; }
inline int DialogY(int du) { return du * 13 / 8; }

class CDialogItems {
public:
    // Places the window at the rectangle given in dialog units and keeps it under the item id;
    // answers the window.
    QWidget* Place(int item, QWidget* window, int x, int y, int width, int height);
    // The item's window; null when there is none or it is gone.
    QWidget* Get(int item) const;
    bool IsEmpty() const { return items_.empty(); }

private:
    std::map<int, QPointer<QWidget>> items_;
};

} // namespace ui
