#pragma once
// The edit model: each user-interface library's logic behind its views. CEditModelBase keeps the
// DTM references and the state the host hands it; the library's model derives from it.
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/core/UIEvents.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <string>

class IDTMBaseServices;
class IDTMBaseServices2;

namespace uiframework {

class IUIController;
class ITextResource;

class IUIEditModel : public IInternalUpdateUI {
public:
    void UpdateUI(int32_t, const std::u16string&) override {}
    virtual void Initialize(IUIController* controller, ITextResource* provider, IUnknown* dtm,
                            const std::u16string& invokeId, const std::u16string& progId) = 0;
    virtual void Setup() = 0;
    virtual void PrepareToRelease() = 0;
    virtual bool OnEvent(CUIEventBase& event) = 0;
    virtual void ShowHelp(int, int) {}
    virtual void SetFunctionCall(const std::u16string& functionCall) = 0;
    virtual void SetUserLevel(const std::u16string& level) = 0;
    virtual bool IsEditAllowed() = 0;
    virtual bool CanClose() { return true; }
    virtual void OnViewStateChanged(int) {}
};

class CEditModelBase : public IUIEditModel, public IUIEventCallback {
public:
    CEditModelBase();
    ~CEditModelBase() override;

    // Queries the DTM for IDTMBaseServices2 and IDTMBaseServices, keeping each it answers; a failing
    // query other than E_NOINTERFACE raises _com_error.
    void Initialize(IUIController* controller, ITextResource* provider, IUnknown* dtm, const std::u16string& invokeId,
                    const std::u16string& progId) override;
    void PrepareToRelease() override;
    bool OnEvent(CUIEventBase& event) override { return event.Dispatch(*this); }
    void SetFunctionCall(const std::u16string& functionCall) override { functionCall_ = functionCall; }
    void SetUserLevel(const std::u16string& level) override { userLevel_ = level; }
    // The data set is locked for this control and the user is not an observer.
    bool IsEditAllowed() override;

    // The DTM's IDTMBaseServices with a reference added (null when it has none).
    com::ComPtr<IDTMBaseServices> GetDtm() const;
    // The DTM's text of the key (through IDTMBaseServices2 when the DTM offers it), or "##" + key.
    std::u16string GetText(const std::u16string& key) const;

protected:
    IUIController* controller_ = nullptr;
    com::ComPtr<IDTMBaseServices2> services2_;
    com::ComPtr<IDTMBaseServices> services_;
    std::u16string invokeId_;
    ITextResource* textProvider_ = nullptr;
    std::u16string functionCall_;
    std::u16string userLevel_;
    std::u16string progId_;
};

} // namespace uiframework
