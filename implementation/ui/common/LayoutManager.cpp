/*
 * Keeps a view's controls at their anchors while its window changes size. AddLayoutItem names the
 * controls, CaptureLayout records their rectangles together with the client area of that moment,
 * and ApplyLayout computes new rectangles from this record. The record isn't changed by applying,
 * so repeated resizing adds up no rounding or drift. WatchResize supplies the trigger.
 */
#include "implementation/ui/common/LayoutManager.h"

#include "implementation/uiframework/core/SlotGuard.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

class ResizeWatcher : public QObject {
public:
    explicit ResizeWatcher(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            uiframework::RunGuarded(nullptr, "resize", onResize_);
        return false;
    }

private:
    std::function<void()> onResize_;
};

// Qt's QRect keeps right and bottom inside the rectangle; the layout works with edges past it.
int RightEdge(const QRect& r) { return r.x() + r.width(); }
int BottomEdge(const QRect& r) { return r.y() + r.height(); }

} // namespace

// The caller must keep the returned object: destroying it ends the watching.
std::unique_ptr<QObject> WatchResize(QWidget* window, std::function<void()> onResize)
{
    auto watcher = std::make_unique<ResizeWatcher>(std::move(onResize));
    if (window != nullptr)
        window->installEventFilter(watcher.get());
    return watcher;
}

void CLayoutManager::AddLayoutItem(int controlId, int anchors)
{
    Item item;
    item.controlId = controlId;
    item.anchors = anchors;
    // emplace keeps an existing entry, so adding an id again doesn't change its anchors.
    items_.emplace(controlId, item);
}

void CLayoutManager::CaptureLayout(const QRect& client, const std::function<QWidget*(int)>& window)
{
    for (auto& [id, item] : items_) {
        item.area = client;
        if (QWidget* w = window(id))
            item.control = w->geometry();
    }
}

QRect CLayoutManager::ApplyLayout(const QRect& client, QPoint scroll, const std::function<QWidget*(int)>& window) const
{
    QRect area = client;
    // Below the template's size the controls stop shrinking and the area is moved by the scroll
    // position instead. With a template of 300 by 200, a client of 250 by 240 and a scroll of 20
    // to the right, the area is 300 by 240 and starts at x = -20.
    if (!noMinimumSize_ && (client.width() < templateSize_.width() || client.height() < templateSize_.height())) {
        area = QRect(0, 0, std::max(client.width(), templateSize_.width()),
                     std::max(client.height(), templateSize_.height()));
        area.translate(-scroll.x(), -scroll.y());
    }
    for (const auto& [id, item] : items_) {
        QWidget* w = window(id);
        if (w == nullptr)
            continue;
        w->setGeometry(ComputeRect(item, area.x(), area.y(), RightEdge(area), BottomEdge(area)));
        w->update();
    }
    return area;
}

QRect CLayoutManager::ComputeRect(const Item& item, int left, int top, int right, int bottom)
{
    const QRect& k = item.control;
    const QRect& p = item.area;
    const int kl = k.x(), kt = k.y(), kr = RightEdge(k), kb = BottomEdge(k);
    const int pl = p.x(), pt = p.y(), pr = RightEdge(p), pb = BottomEdge(p);
    int l = kl, r = kr, t = kt, b = kb;
    const int x = left + (kl - pl);
    const bool anchoredLeft = (item.anchors & kLeft) != 0, anchoredRight = (item.anchors & kRight) != 0;
    // Example: a client 300 wide grows to 400. A control from 240 to 290 anchored right keeps its
    // distance of 10 and moves to 340 to 390; one from 10 to 290 anchored on both sides stretches
    // to 10 to 390. Without a horizontal anchor the captured position stays.
    if (anchoredLeft && anchoredRight) {
        l = x;
        r = right - (pr - kr);
    } else if (anchoredLeft) {
        l = x;
        r = x + (kr - kl);
    } else if (anchoredRight) {
        r = right - (pr - kr);
        l = r - (kr - kl);
    }
    const int y = top + (kt - pt);
    const bool anchoredTop = (item.anchors & kTop) != 0, anchoredBottom = (item.anchors & kBottom) != 0;
    if (anchoredTop && anchoredBottom) {
        t = y;
        b = bottom - (pb - kb);
    } else if (anchoredTop) {
        t = y;
        b = y + (kb - kt);
    } else if (anchoredBottom) {
        // The same as bottom - (pb - kb) less the height, so the distance to the lower edge is
        // kept.
        t = bottom - (pb - kt);
        b = t + (kb - kt);
    }
    return QRect(l, t, r - l, b - t);
}

} // namespace ui
