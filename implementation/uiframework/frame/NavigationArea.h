#pragma once
// The navigation tree: one entry per application view; selecting an entry shows its view, and
// each entry's icon shows a state (set from outside, or taken from the views).
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/core/IconMapping.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

#include <QPointer>
#include <QTreeWidget>

#include <map>
#include <memory>

namespace uiframework {

class IUIController;

class CNavigationArea : public QTreeWidget, public IInternalUpdateUI, public INavigationArea {
public:
    enum DisplayMode { kNoIcons = 0, kStatesFromOutside = 1, kStatesFromViews = 2 };

    explicit CNavigationArea(QWidget* parent = nullptr);
    ~CNavigationArea() override;

    void SetController(IUIController* controller) { controller_ = controller; }
    void UpdateUI(int32_t, const std::u16string&) override {}

    void ExpandAll() override;
    void CollapseAll() override;
    void SetDisplayMode(int mode) override;
    void OnViewStateChanged(int viewId) override;
    void DeleteAll() override;
    bool DeleteEntry(QTreeWidgetItem* item) override;
    TreeItemInfo* AddEntry(unsigned viewId, const std::u16string& label, QTreeWidgetItem* parent,
                           QTreeWidgetItem* after) override;
    void DeleteChildren(QTreeWidgetItem* item) override;
    TreeItemInfo* FindEntryByTag(const std::u16string& tag) override;
    QTreeWidgetItem* FindItemByViewId(unsigned viewId) override;
    TreeItemInfo* GetItemInfo(QTreeWidgetItem* item) override;
    bool SelectView(unsigned viewId) override;
    int GetOverallState() override;
    void SetStates(const std::u16string& text) override;
    void ResetStateIcons() override;
    void SetStateIcon(int state, int iconId) override;
    void SetContextMenu(QMenu* menu) override;

    void SetViewState(unsigned viewId, int state);
    int GetDisplayMode() const { return mode_; }
    // The shared icon id shown for a state (0: none).
    int IconOfState(int state) const { return stateIcons_.count(state) != 0 ? stateIcons_.at(state) : 0; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowState(TreeItemInfo& info, int state);
    int ComputeState(QTreeWidgetItem* item);
    void DeleteRecord(QTreeWidgetItem* item);

    std::map<QTreeWidgetItem*, std::unique_ptr<TreeItemInfo>> entries_;
    int mode_ = kNoIcons;
    CIconMapping mapping_;         // state -> image index
    std::map<int, int> stateIcons_;  // state -> shared icon id
    IUIController* controller_ = nullptr;
    QPointer<QMenu> contextMenu_;
};

} // namespace uiframework
