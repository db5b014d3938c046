/*
 * Positions a view's controls and reports the resulting content size to the host view. A manager
 * comes from CLayoutManagerFactory with its host set, collects items through AddItem and places
 * them, in the order added, when Arrange runs. The single and double column layouts compute
 * positions afresh on each run, while the dummy layout only measures where items already are.
 * Without a host the items are still handled but no size is reported.
 */
#include "implementation/uiframework/core/LayoutManagers.h"

#include "implementation/uiframework/core/LayoutTexts.h"

#include <algorithm>

namespace uiframework {

int g_labelWidth = layout::kDefaultLabelWidth;

using namespace layout;

void CSingleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        items_.push_back(item);
}

void CSingleColumnLayout::Arrange()
{
    LayoutSize extent{kMargin, kMargin};
    int rowTop = kMargin;
    LayoutPoint previous;
    int previousWidth = 0;
    int rowHeight = 0;
    int previousGroup = 0;
    bool inGroup = false;
    for (ILayoutItem* item : items_) {
        const int group = item->GetGroupType();
        int x = kMargin;
        bool joined = false;
        // Only neighbours with the same non-zero group share a row. previousGroup survives an
        // ungrouped item, so inGroup is what makes the last of groups 5, 0, 5 start a new row.
        if (group != 0 && group == previousGroup && inGroup) {
            x = previous.x + previousWidth + kMargin;
            joined = true;
        } else {
            // For the first item previous and rowHeight are still zero, which puts it at kMargin.
            rowTop = previous.y + rowHeight + kMargin;
            if (group != 0) {
                previousGroup = group;
                inGroup = true;
            } else {
                inGroup = false;
            }
        }
        item->SetPosition(x, rowTop);
        previous = item->GetPosition();
        const LayoutSize size = item->GetSize();
        previousWidth = size.width;
        // The next row must clear the tallest item of this one: joined heights 20, 35 and 25 give
        // 35.
        rowHeight = joined ? std::max(rowHeight, size.height) : size.height;
        extent.width = std::max(extent.width, x + size.width);
        extent.height = std::max(extent.height, rowTop + size.height);
    }
    if (host_ != nullptr)
        host_->SetContentSize(extent);
}

void CDoubleColumnLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        items_.push_back(item);
}

void CDoubleColumnLayout::Arrange()
{
    // The widest left item must be known before placing anything, because it fixes the x of the
    // right column.
    int leftWidth = 0;
    for (ILayoutItem* item : items_)
        if (item->GetColumn() == 0)
            leftWidth = std::max(leftWidth, item->GetSize().width);
    int yLeft = kMargin;
    int yRight = kMargin;
    LayoutSize extent{kMargin, kMargin};
    for (ILayoutItem* item : items_) {
        // A new row starts both columns at the lower of the two: 50 and 80 both become 80.
        if (item->IsNewRow())
            yLeft = yRight = std::max(yLeft, yRight);
        const LayoutSize size = item->GetSize();
        if (item->GetColumn() == 0) {
            item->SetPosition(kMargin, yLeft);
            yLeft += size.height + kMargin;
        } else {
            item->SetPosition(leftWidth + kColumnGap, yRight);
            yRight += size.height + kMargin;
        }
        extent.width = std::max(extent.width, leftWidth + kColumnGap + size.width);
        // yLeft and yRight already include the gap after the last item, so the height ends with a
        // bottom margin.
        extent.height = std::max(extent.height, std::max(yLeft, yRight));
    }
    if (host_ == nullptr)
        return;
    // The line starts at kMargin, so subtracting it from the height makes the line end at the
    // larger y.
    if (divider_)
        host_->CreateVerticalDivider(leftWidth + kDividerOffset, kMargin, 1, std::max(yLeft, yRight) - kMargin);
    host_->SetContentSize(extent);
}

void CDummyLayout::AddItem(ILayoutItem* item)
{
    if (item != nullptr)
        items_.push_back(item);
}

void CDummyLayout::Arrange()
{
    for (ILayoutItem* item : items_) {
        const LayoutPoint position = item->GetPosition();
        const LayoutSize size = item->GetSize();
        // extent_ is a member and is not reset, so removing or shrinking an item does not reduce
        // the reported size.
        extent_.width = std::max(extent_.width, position.x + size.width);
        extent_.height = std::max(extent_.height, position.y + size.height);
    }
    if (host_ != nullptr)
        host_->SetContentSize(extent_);
}

CLayoutManagerFactory& CLayoutManagerFactory::Instance()
{
    static CLayoutManagerFactory factory;
    return factory;
}

// The caller receives a raw pointer from new and must hand it to an owner, such as the view's
// SetLayoutManager. The divider flag matters only for the double column layout.
ILayoutManager* CLayoutManagerFactory::CreateLayoutManager(const std::u16string& name, IApplicationViewLayout* host,
                                                           bool divider) const
{
    ILayoutManager* manager = nullptr;
    if (name == kSingleColumnLayout) {
        manager = new CSingleColumnLayout;
    } else if (name == kDummyLayout) {
        manager = new CDummyLayout;
    } else if (name == kDoubleColumnLayout) {
        auto* twoColumns = new CDoubleColumnLayout;
        twoColumns->SetVerticalDivider(divider);
        manager = twoColumns;
    } else {
        return nullptr;
    }
    manager->SetHost(host);
    return manager;
}

} // namespace uiframework
