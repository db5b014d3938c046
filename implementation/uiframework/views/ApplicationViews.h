#pragma once
// Application views: a scrolled page that holds its controls, their tool-tips and a layout manager
// (the generic view and the generic tab page), and the tabbed view whose content is such pages.
#include "implementation/uiframework/core/IApplicationView.h"
#include "implementation/uiframework/core/LayoutItem.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QScrollArea;
class QTabWidget;
class QWidget;

namespace uiframework {

class IFdtControl;
class ILayoutManager;
class ITextResource;

// Which views take part in tool-tips now: the active ones, each registered once.
class CToolTipRelay {
public:
    static CToolTipRelay& Instance();
    void Install() { ++uses_; }
    // At the last use the table empties.
    void Uninstall();
    bool AddView(IApplicationView* view);
    bool RemoveView(IApplicationView* view);
    bool Contains(IApplicationView* view) const;
    int GetUseCount() const { return uses_; }

private:
    int uses_ = 0;
    std::vector<IApplicationView*> views_;
};

class CApplicationViewBase : public IApplicationView, public IApplicationViewLayout {
public:
    // `templateId`: the dialog template the view stands for (106, 111, 201, ...).
    CApplicationViewBase(int templateId, QWidget* parent);
    ~CApplicationViewBase() override;
    CApplicationViewBase(const CApplicationViewBase&) = delete;
    CApplicationViewBase& operator=(const CApplicationViewBase&) = delete;

    QWidget* GetWindow() override;
    QWidget* GetWindowHandle() override;
    unsigned GetViewId() override { return viewId_; }
    virtual void SetViewId(unsigned viewId) { viewId_ = viewId; }
    bool IsActive() override { return active_; }
    void Activate() override;
    void Deactivate() override;
    void SetControlData(const std::u16string& controlData) override;
    void SetController(IUIController* controller) override { controller_ = controller; }
    void SetToolTip(QWidget* window, const std::u16string& text) override;
    void RemoveToolTip(QWidget* window) override;
    void UpdateViewState(int) override;
    int GetViewState() override { return viewState_; }
    void OnNotify(int32_t, const std::u16string&) override {}
    std::u16string GetControlList() override;
    void RefreshControls() override;

    ILayoutManager* GetLayoutManager() override { return layoutManager_.get(); }
    void SetLayoutManager(ILayoutManager* manager) override;
    void SetContentSize(LayoutSize size) override;
    void CreateVerticalDivider(int x, int y, int width, int height) override;

    // Files the control under its id (a second one with the same id is refused), lays it out and
    // gives it the view id. The view owns what it files; a refused control stays the caller's.
    bool AddControl(IFdtControl* control);
    IFdtControl* FindControl(int32_t controlId) const;
    size_t GetControlCount() const { return controls_.size(); }
    void SetTextProvider(ITextResource* provider) { textProvider_ = provider; }
    // Also the context-help id of the view's window, which a help request (F1) reports.
    void SetHelpContextId(unsigned id);
    unsigned GetHelpContextId() const { return helpContextId_; }
    int GetTemplateId() const { return templateId_; }
    IUIController* GetController() const { return controller_; }
    LayoutSize GetContentSize() const;
    QWidget* GetDivider() const { return divider_; }

private:
    int templateId_;
    unsigned viewId_ = 0;
    IUIController* controller_ = nullptr;
    ITextResource* textProvider_ = nullptr;
    std::unique_ptr<ILayoutManager> layoutManager_;
    std::map<int32_t, std::unique_ptr<IFdtControl>> controls_;
    bool active_ = false;
    int viewState_ = 0;
    unsigned helpContextId_ = 0;
    QPointer<QScrollArea> window_;
    QPointer<QWidget> content_;
    QPointer<QWidget> divider_;
};

class CGenericApplicationView : public CApplicationViewBase {
public:
    explicit CGenericApplicationView(QWidget* parent);
};

class CGenericTabbedPage : public CApplicationViewBase {
public:
    explicit CGenericTabbedPage(QWidget* parent);
};

// A view with one tab page per child view; it owns its pages.
class CTabbedApplicationViewBase : public IApplicationView {
public:
    explicit CTabbedApplicationViewBase(QWidget* parent);
    ~CTabbedApplicationViewBase() override;
    CTabbedApplicationViewBase(const CTabbedApplicationViewBase&) = delete;
    CTabbedApplicationViewBase& operator=(const CTabbedApplicationViewBase&) = delete;

    QWidget* GetWindow() override;
    unsigned GetViewId() override { return viewId_; }
    void SetViewId(unsigned viewId) { viewId_ = viewId; }
    bool IsActive() override { return active_; }
    void Activate() override;
    void Deactivate() override;
    void SetControlData(const std::u16string& controlData) override;
    void SetController(IUIController* controller) override { controller_ = controller; }
    int GetViewState() override;
    void OnNotify(int32_t id, const std::u16string& text) override;
    std::u16string GetControlList() override;
    void RefreshControls() override;

    // The index of the new tab; the first page added is selected.
    int AddPage(const std::u16string& caption, IApplicationView* page);
    void SetTextProvider(ITextResource* provider) { textProvider_ = provider; }
    void SetHelpContextId(unsigned id);
    unsigned GetHelpContextId() const { return helpContextId_; }
    IApplicationView* GetCurrentPage() const;
    IApplicationView* GetPage(int index) const;
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    QTabWidget* GetTabControl() const { return tabs_; }
    // The tab control switched from the old page to the new one.
    void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage);

private:
    unsigned viewId_ = 0;
    IUIController* controller_ = nullptr;
    ITextResource* textProvider_ = nullptr;
    unsigned helpContextId_ = 0;
    bool active_ = false;
    int current_ = -1;
    std::vector<std::unique_ptr<IApplicationView>> pages_;
    QPointer<QTabWidget> tabs_;
};

class CGenericTabbedApplicationView : public CTabbedApplicationViewBase {
public:
    explicit CGenericTabbedApplicationView(QWidget* parent) : CTabbedApplicationViewBase(parent) {}
};

} // namespace uiframework
