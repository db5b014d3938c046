#pragma once
// Reads a layout description: the navigation entries into the tree, the generic and tabbed views
// with their controls into the controller.
#include <memory>
#include <string>

class QWidget;

namespace msxml {
class XmlNode;
}

namespace uiframework {

class CApplicationViewBase;
class CTabbedApplicationViewBase;
class IApplicationView;
class INavigationArea;
class ITextResource;
class IUIController;

class CLayoutDescriptionParser {
public:
    // `parent`: the window the views are children of (the controller's splitter).
    void Init(QWidget* parent, IUIController* controller, INavigationArea* navigation, ITextResource* provider);
    // A text that does not load changes nothing; a bad "autoSizeLables" text raises the boolean
    // conversion error (what was built before stays).
    void Parse(const std::u16string& layout);

    bool ParseNavigationArea(const msxml::XmlNode& root);
    void ParseApplicationArea(const msxml::XmlNode& root);
    IApplicationView* CreateGenericView(const msxml::XmlNode& node);
    IApplicationView* CreateTabbedContainer(const msxml::XmlNode& node);
    // The widest "label" among the node's element children, in the view's font.
    int MeasureLabels(const msxml::XmlNode& node, QWidget* view);

private:
    void ParseEntry(void* parentItem, const msxml::XmlNode& node);
    // Builds a generic view or tab page from its element.
    CApplicationViewBase* BuildPage(const msxml::XmlNode& node, QWidget* parent, bool tabPage);

    QWidget* parent_ = nullptr;
    IUIController* controller_ = nullptr;
    INavigationArea* navigation_ = nullptr;
    ITextResource* provider_ = nullptr;
};

} // namespace uiframework
