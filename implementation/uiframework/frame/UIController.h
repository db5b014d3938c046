#pragma once
// The controller of one control: registry of its application views, its frame areas, the state the
// DTM reports, the dispatch of notifications and of user-interface events.
#include "implementation/uiframework/core/IUIController.h"

#include <functional>
#include <map>
#include <memory>

namespace uiframework {

class CDialogMessageHook;
class CFdtSplitterWindow;
class IInternalUpdateUI;
class IUIEditModel;
class IWindowVisibility;

class CUIController : public IUIController {
public:
    // What parses a layout description into the navigation tree and views (set by the layout code).
    using LayoutParser = std::function<void(CUIController& controller, const std::u16string& layout)>;

    CUIController();
    ~CUIController() override;

    bool FireEvent(CUIEventBase& event) override;
    void ShowApplicationView(int viewId) override;
    void PassControlData(int viewId, const std::u16string& controlData) override { SetControlData(viewId, controlData); }
    void SetControlData(int viewId, const std::u16string& controlData) override;
    void SetLayoutDescription(const std::u16string& layout) override;
    bool AddApplicationView(int viewId, IApplicationView* view) override;
    QWidget* GetParentWindow() override;
    void RemoveAllApplicationViews() override;
    void DestroyApplicationView(IApplicationView* view) override;
    void RemoveApplicationView(int viewId) override;
    int GetActiveViewId() override { return activeViewId_; }
    IIdentificationArea* GetIdentificationArea() override { return identification_; }
    IActionArea* GetActionArea() override { return action_; }
    IStatusArea* GetStatusArea() override { return status_; }
    IToolbarArea* GetToolbarArea() override { return toolbar_; }
    INavigationArea* GetNavigationArea() override { return navigation_; }
    IApplicationView* FindApplicationView(int viewId) override;
    void HideActionArea(bool hide) override;
    void HideToolbarArea(bool hide) override;
    void HideStatusArea(bool hide) override;
    void HideNavigationArea(bool hide) override;
    bool IsNavigationAreaHidden() override;
    bool IsDataSetLocked() override { return dataSetLocked_; }
    void SetDataSetLocked(bool locked) override { dataSetLocked_ = locked; }
    bool IsPrivateDialogEnabled() override { return privateDialogEnabled_; }
    void SetPrivateDialogEnabled(bool enabled) override { privateDialogEnabled_ = enabled; }
    void SetSplitterPosition(int position) override { splitterPosition_ = position; }
    void SetSplitterRatio(double ratio) override { splitterRatio_ = ratio; }
    int GetSplitterPosition() const { return splitterPosition_; }
    double GetSplitterRatio() const { return splitterRatio_; }
    void ShowHelp(int viewId, int contextId) override;
    void SetUserLevel(const std::u16string& level) override;
    std::u16string GetUserLevel() override { return userLevel_; }
    bool IsEditAllowed() override;
    void RefreshAllViews() override;
    void SetProgId(const std::u16string& progId) override { progId_ = progId; }
    std::u16string GetProgId() override { return progId_; }
    bool OnViewStateChanged(int viewId) override;
    void SetTextProvider(ITextResource* provider) override { textProvider_ = provider; }
    ITextResource* GetTextProvider() override { return textProvider_; }
    void SetNotifyAllPages(bool all) override { notifyAllPages_ = all; }
    bool GetNotifyAllPages() override { return notifyAllPages_; }
    bool IsBusy() override { return busy_; }
    ICustomValidatorFactory* GetCustomValidatorFactory() override { return customValidatorFactory_; }
    void SetCustomValidatorFactory(ICustomValidatorFactory* factory) override { customValidatorFactory_ = factory; }
    ICustomControlFactory* GetCustomControlFactory() override { return customControlFactory_; }
    void SetCustomControlFactory(ICustomControlFactory* factory) override { customControlFactory_ = factory; }

    // Set by the host.
    void SetSplitter(CFdtSplitterWindow* splitter) { splitter_ = splitter; }
    // The host's pane table for Tab cycling: the shown view's window goes to slot 1.
    void SetDialogHook(CDialogMessageHook* hook) { dialogHook_ = hook; }
    CFdtSplitterWindow* GetSplitter() const { return splitter_; }
    // Each area as the interface the controller calls, its notification sink and its visibility
    // switch (the last two may be null).
    void SetActionArea(IActionArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility);
    void SetIdentificationArea(IIdentificationArea* area, IInternalUpdateUI* sink);
    void SetStatusArea(IStatusArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility);
    void SetToolbarArea(IToolbarArea* area, IInternalUpdateUI* sink, IWindowVisibility* visibility);
    void SetNavigationArea(INavigationArea* area) { navigation_ = area; }
    void SetEditModel(IUIEditModel* model) { editModel_ = model; }
    IUIEditModel* GetEditModel() const { return editModel_; }
    void SetLayoutParser(LayoutParser parser) { layoutParser_ = std::move(parser); }
    // Asked to lay the frame out again after an area was shown or hidden.
    void SetRelayout(std::function<void()> relayout) { relayout_ = std::move(relayout); }

    // One DTM notification: status attributes, then the areas, the edit model and the view(s).
    // Throws when a status document (id 1) does not parse.
    void Notify(int32_t id, const std::u16string& text);
    // Deactivates and destroys every view and forgets the areas.
    void Shutdown();

private:
    void Relayout();
    void DetachWindow(IApplicationView& view);

    CFdtSplitterWindow* splitter_ = nullptr;
    CDialogMessageHook* dialogHook_ = nullptr;
    int splitterPosition_ = -1;
    double splitterRatio_ = 0;
    std::map<unsigned, std::unique_ptr<IApplicationView>> views_;
    IActionArea* action_ = nullptr;
    IInternalUpdateUI* actionSink_ = nullptr;
    IWindowVisibility* actionVisibility_ = nullptr;
    IIdentificationArea* identification_ = nullptr;
    IInternalUpdateUI* identificationSink_ = nullptr;
    IStatusArea* status_ = nullptr;
    IInternalUpdateUI* statusSink_ = nullptr;
    IWindowVisibility* statusVisibility_ = nullptr;
    IToolbarArea* toolbar_ = nullptr;
    IInternalUpdateUI* toolbarSink_ = nullptr;
    IWindowVisibility* toolbarVisibility_ = nullptr;
    INavigationArea* navigation_ = nullptr;
    IUIEditModel* editModel_ = nullptr;
    bool dataSetLocked_ = false;
    bool privateDialogEnabled_ = false;
    int activeViewId_ = -1;
    ITextResource* textProvider_ = nullptr;
    std::u16string userLevel_;
    std::u16string progId_;
    bool notifyAllPages_ = false;
    bool busy_ = false;
    ICustomValidatorFactory* customValidatorFactory_ = nullptr;
    ICustomControlFactory* customControlFactory_ = nullptr;
    LayoutParser layoutParser_;
    std::function<void()> relayout_;
};

} // namespace uiframework
