#pragma once
// What the layout managers use of a control (ILayoutItem) and of the view that hosts them
// (IApplicationViewLayout); pixels in the view's client coordinates.
#include <cstdint>

namespace uiframework {

struct LayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const LayoutSize&) const = default;
};

struct LayoutPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

class ILayoutItem {
public:
    virtual ~ILayoutItem() = default;
    // Bounding rectangle of all windows of the control.
    virtual LayoutSize GetSize() = 0;
    virtual LayoutPoint GetPosition() = 0;
    // Moves every window of the control so that the rectangle's top-left corner lands on x, y.
    virtual void SetPosition(int x, int y) = 0;
    virtual int32_t GetGroupType() { return groupType_; }
    virtual bool IsNewRow() { return newRow_; }
    virtual void SetNewRow(bool newRow) { newRow_ = newRow; }
    virtual int32_t GetColumn() { return column_; }
    virtual void SetColumn(int32_t column) { column_ = column; }

protected:
    int32_t groupType_ = 0;
    bool newRow_ = true;
    int32_t column_ = 0;
};

class ILayoutManager;

class IApplicationViewLayout {
public:
    virtual ~IApplicationViewLayout() = default;
    virtual ILayoutManager* GetLayoutManager() = 0;
    // The view owns the manager set last.
    virtual void SetLayoutManager(ILayoutManager* manager) = 0;
    // Scrolls back to 0, 0 and takes the size as the scrollable content size.
    virtual void SetContentSize(LayoutSize size) = 0;
    // An etched vertical line between two columns, replacing none (one more per call).
    virtual void CreateVerticalDivider(int x, int y, int width, int height) = 0;
};

} // namespace uiframework
