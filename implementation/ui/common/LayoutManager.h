#pragma once
// Keeps a view's controls in place when the view is resized: each registered control is anchored
// to some edges of the view's client area and keeps its captured distances to them (stretching
// between opposite anchors). The layout area never gets smaller than the view's template size
// unless told so; a smaller view is then scrolled.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <map>
#include <memory>

class QObject;
class QWidget;

namespace ui {

class CLayoutManager {
public:
    enum Anchor { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

    struct Item {
        int controlId = 0;
        QRect control;  // captured, in the view's client coordinates
        QRect area;     // the view's client rectangle when captured
        int anchors = 0;
    };

    // `templateSize`: the view template's size in pixels, the smallest layout area.
    explicit CLayoutManager(QSize templateSize) : templateSize_(templateSize) {}
    virtual ~CLayoutManager() = default;

    // Registers a control once (an id already present keeps its anchors).
    void AddLayoutItem(int controlId, int anchors);
    void SetNoMinimumSize(bool noMinimum) { noMinimumSize_ = noMinimum; }
    // Takes every control's rectangle and the client rectangle as they are now.
    void CaptureLayout(const QRect& client, const std::function<QWidget*(int)>& window);
    // Lays the controls out for the client rectangle and the view's scroll position; answers the
    // layout area.
    QRect ApplyLayout(const QRect& client, QPoint scroll, const std::function<QWidget*(int)>& window) const;
    static QRect ComputeRect(const Item& item, int left, int top, int right, int bottom);
    const std::map<int, Item>& GetItems() const { return items_; }

private:
    std::map<int, Item> items_;
    bool noMinimumSize_ = false;
    QSize templateSize_;
};

// Calls `onResize` after every resize of the window, as long as the answer lives.
std::unique_ptr<QObject> WatchResize(QWidget* window, std::function<void()> onResize);

} // namespace ui
