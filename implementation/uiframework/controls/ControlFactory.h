#pragma once
// Builds the control a view element names, applying the element's attributes in the order each
// control type needs.
namespace msxml {
class XmlNode;
}

namespace uiframework {

class IApplicationView;
class IFdtControl;
class IUIController;

// Controls of element names the framework does not know.
class ICustomControlFactory {
public:
    virtual ~ICustomControlFactory() = default;
    virtual IFdtControl* CreateControl(const msxml::XmlNode& element, IApplicationView* view,
                                       IUIController* controller) = 0;
};

class CFdtControlFactory {
public:
    virtual ~CFdtControlFactory() = default;
    static CFdtControlFactory& Instance();
    // A new control the caller owns, or null (no element, not an element, an unknown name without
    // a custom factory, an image that does not load). Conversion errors of the strict readers
    // leave the call.
    IFdtControl* CreateControl(const msxml::XmlNode& element, IApplicationView* view, IUIController* controller,
                               ICustomControlFactory* custom) const;
};

} // namespace uiframework
