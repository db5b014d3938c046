#pragma once
// A control of a view as the views and the control factory drive it.
#include <cstdint>
#include <string>

namespace msxml {
class XmlNode;
}

namespace uiframework {

class ILayoutItem;

class IFdtControl {
public:
    virtual ~IFdtControl() = default;
    virtual void Create() = 0;
    virtual void Destroy() = 0;
    virtual void SetLabel(const std::u16string& label) = 0;
    virtual std::u16string GetTypeName() = 0;
    virtual int32_t GetControlId() = 0;
    virtual std::u16string GetTag() = 0;
    virtual void SetViewId(int32_t viewId) = 0;
    // Shows one ControlData element of the parameter.
    virtual void LoadControlData(const msxml::XmlNode& controlData) = 0;
    virtual int GetStatus() = 0;
    // Applies the enabled state after the DTM's state changed.
    virtual void Refresh() = 0;
    // The control as the layout managers place it.
    virtual ILayoutItem* GetLayoutItem() = 0;
};

} // namespace uiframework
