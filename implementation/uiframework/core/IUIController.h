/*
 * Declares the abstract interface through which the parts of one user-interface control reach
 * shared state without knowing the concrete controller. Events go in through FireEvent, views are
 * registered and found by an integer id, and the edit model's IsEditAllowed reads the data set
 * lock and the user level from here. Apart from the destructor each function is pure virtual, so a
 * concrete controller has to implement them all.
 */
#pragma once
// The controller of one user-interface control: its views, frame areas, the state the DTM reports
// and the channel of user-interface events to the edit model.
#include <string>

// Forward declarations are enough because these types appear below only as pointers and
// references; code that calls into them needs their full definitions.
class QWidget;

namespace uiframework {

class CUIEventBase;
class IApplicationView;
class IIdentificationArea;
class IActionArea;
class IStatusArea;
class IToolbarArea;
class INavigationArea;
class ITextResource;
class ICustomValidatorFactory;
class ICustomControlFactory;

class IUIController {
public:
    virtual ~IUIController() = default;
    virtual bool FireEvent(CUIEventBase& event) = 0;
    virtual void ShowApplicationView(int viewId) = 0;
    virtual void PassControlData(int viewId, const std::u16string& controlData) = 0;
    virtual void SetControlData(int viewId, const std::u16string& controlData) = 0;
    virtual void SetLayoutDescription(const std::u16string& layout) = 0;
    // The id is passed beside the view, whose own GetViewId returns 0 unless overridden.
    virtual bool AddApplicationView(int viewId, IApplicationView* view) = 0;
    virtual QWidget* GetParentWindow() = 0;
    virtual void RemoveAllApplicationViews() = 0;
    virtual void DestroyApplicationView(IApplicationView* view) = 0;
    virtual void RemoveApplicationView(int viewId) = 0;
    virtual int GetActiveViewId() = 0;
    virtual IIdentificationArea* GetIdentificationArea() = 0;
    virtual IActionArea* GetActionArea() = 0;
    virtual IStatusArea* GetStatusArea() = 0;
    virtual IToolbarArea* GetToolbarArea() = 0;
    virtual INavigationArea* GetNavigationArea() = 0;
    virtual IApplicationView* FindApplicationView(int viewId) = 0;
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    virtual void HideStatusArea(bool hide) = 0;
    virtual void HideNavigationArea(bool hide) = 0;
    virtual bool IsNavigationAreaHidden() = 0;
    // CEditModelBase::IsEditAllowed refuses editing while this is false.
    virtual bool IsDataSetLocked() = 0;
    virtual void SetDataSetLocked(bool locked) = 0;
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    virtual void SetSplitterPosition(int position) = 0;
    virtual void SetSplitterRatio(double ratio) = 0;
    virtual void ShowHelp(int viewId, int contextId) = 0;
    virtual void SetUserLevel(const std::u16string& level) = 0;
    // CEditModelBase::IsEditAllowed compares this with the exact lower-case text "observer", so
    // another spelling or an empty level does not block editing.
    virtual std::u16string GetUserLevel() = 0;
    virtual bool IsEditAllowed() = 0;
    virtual void RefreshAllViews() = 0;
    virtual void SetProgId(const std::u16string& progId) = 0;
    virtual std::u16string GetProgId() = 0;
    virtual bool OnViewStateChanged(int viewId) = 0;
    virtual void SetTextProvider(ITextResource* provider) = 0;
    virtual ITextResource* GetTextProvider() = 0;
    virtual void SetNotifyAllPages(bool all) = 0;
    virtual bool GetNotifyAllPages() = 0;
    virtual bool IsBusy() = 0;
    virtual ICustomValidatorFactory* GetCustomValidatorFactory() = 0;
    virtual void SetCustomValidatorFactory(ICustomValidatorFactory* factory) = 0;
    virtual ICustomControlFactory* GetCustomControlFactory() = 0;
    virtual void SetCustomControlFactory(ICustomControlFactory* factory) = 0;
};

} // namespace uiframework
