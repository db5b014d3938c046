/*
 * Turns one layout element into a control that is ready for use. CreateControl picks the class by
 * the node's name, applies the attributes through the small helpers and hands the control to the
 * caller, who owns it from then on. Sizes and label lines are set before Create, which lays the
 * widgets out; label, unit and enabled state come after it, as they go to widgets that have to
 * exist. Names not handled here go to the custom factory.
 */
#include "implementation/uiframework/controls/ControlFactory.h"

#include "implementation/uiframework/controls/ChoiceControls.h"
#include "implementation/uiframework/controls/FdtButtonControl.h"
#include "implementation/uiframework/controls/FdtCaptionControl.h"
#include "implementation/uiframework/controls/FdtIPAddressControl.h"
#include "implementation/uiframework/controls/ImageControl.h"
#include "implementation/uiframework/controls/NumericControls.h"
#include "implementation/uiframework/controls/TextControl.h"
#include "implementation/uiframework/core/ControlAttributes.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/ValidatorFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace uiframework {

namespace {

using namespace layout;

// Passes the width on only if the element gives a usable one; otherwise the control keeps its own.
// With allowZero a width of 0 is applied and only negative ones are ignored: 0 sets a text
// control's width but leaves a combo box as it was.
void Width(CFdtControlBase& control, const msxml::XmlNode& element, bool allowZero)
{
    const int32_t width = GetOverwriteWidthAttribute(element);
    if (allowZero ? width >= 0 : width > 0)
        control.SetValueWidth(width);
}

// Follows the same rule as Width.
void Height(CFdtControlBase& control, const msxml::XmlNode& element, bool allowZero)
{
    const int32_t height = GetOverwriteHeightAttribute(element);
    if (allowZero ? height >= 0 : height > 0)
        control.SetValueHeight(height);
}

// A count of 0 or 1 leaves the control's own setting alone.
void Lines(CFdtControlBase& control, const msxml::XmlNode& element)
{
    const int32_t lines = GetLabelLinesAttribute(element);
    if (static_cast<uint32_t>(lines) > 1u)
        control.SetLabelLines(lines);
}

// Belongs after Create: the choice controls, for example, write the label straight into the label
// widget.
void LabelAndTag(CFdtControlBase& control, const msxml::XmlNode& element)
{
    control.SetLabel(GetLabelAttribute(element));
    control.SetTag(GetTagAttribute(element));
}

void Layout(CFdtControlBase& control, const msxml::XmlNode& element)
{
    control.SetNewRow(GetNewRowAttribute(element));
    control.SetColumn(GetColumnAttribute(element));
    const LayoutPoint location = GetLocationAttribute(element);
    // The location 0, 0 counts as none given, and no position is set. One coordinate other than 0
    // is enough, so 0, 5 is applied.
    if (location.x != 0 || location.y != 0)
        control.SetPosition(location.x, location.y);
}

// The element's enabled state; a control it does not enable stays read-only for good.
bool ReadOnly(CFdtControlBase& control, const msxml::XmlNode& element)
{
    const bool enabled = GetEnabledAttribute(element);
    control.SetReadOnly(!enabled);
    return enabled;
}

void Group(CFdtControlBase& control, const msxml::XmlNode& element) { control.SetGroupType(GetGroupTypeAttribute(element)); }

// The controller is optional. Without one the validator factory gets null for the text provider
// and for the custom validators.
std::unique_ptr<IValidator> Validator(const msxml::XmlNode& element, IUIController* controller)
{
    return GetValidatorFactory().CreateValidator(element, controller != nullptr ? controller->GetTextProvider() : nullptr,
                                                 controller != nullptr ? controller->GetCustomValidatorFactory() : nullptr);
}

} // namespace

// The instance is made on the first call, and C++ runs the initialisation of a local static only
// once, even with several threads.
CFdtControlFactory& CFdtControlFactory::Instance()
{
    static CFdtControlFactory factory;
    return factory;
}

// Each branch holds its control in a unique_ptr until all attributes are applied, so an exception
// or an early return deletes the half-made control. The result is null for a missing node, a node
// that is not an element, an image without a bitmap, and an unknown name when there is no custom
// factory.
IFdtControl* CFdtControlFactory::CreateControl(const msxml::XmlNode& element, IApplicationView* view,
                                               IUIController* controller, ICustomControlFactory* custom) const
{
    // Read ahead of the checks below, hence its own test for a missing node.
    const bool tips = element ? GetEnableIconTooltipAttribute(element) : false;
    if (!element || element.nodeType() != msxml::XmlNodeType::Element)
        return nullptr;
    const std::u16string name = element.nodeName16();

    // Both names share one path, as the packed ASCII control is a kind of text control; only the
    // construction differs.
    if (name == kTextControl || name == kPackedAsciiControl) {
        const int32_t id = GetControlIdAttribute(element);
        std::unique_ptr<CFdtTextControl> control;
        if (name == kTextControl)
            control = std::make_unique<CFdtTextControl>(id, view, controller, tips);
        else
            control = std::make_unique<CFdtPackedAsciiControl>(id, view, controller, tips);
        Width(*control, element, true);
        Height(*control, element, true);
        Lines(*control, element);
        const int32_t length = GetStringLengthAttribute(element);
        // Automatic sizing is looked at only when a string length of at least 1 is given.
        if (length >= 1) {
            control->SetStringLength(length);
            if (GetAutoSizeAttribute(element))
                control->SetAutoSize(true);
        }
        control->Create();
        const bool enabled = ReadOnly(*control, element);
        // The field is made read-only and not disabled, so the user can still select and copy its
        // text.
        if (QLineEdit* edit = control->GetEdit())
            edit->setReadOnly(!enabled);
        LabelAndTag(*control, element);
        control->SetUnit(GetUnitAttribute(element));
        Layout(*control, element);
        Group(*control, element);
        control->SetValidator(Validator(element, controller));
        return control.release();
    }
    if (name == kButtonControl) {
        auto control = std::make_unique<CFdtButtonControl>(GetControlIdAttribute(element), view, controller);
        control->Create();
        control->SetActionId(GetActionIdAttribute(element));
        if (QPushButton* button = control->GetButton())
            button->setEnabled(GetEnabledAttribute(element));
        LabelAndTag(*control, element);
        Layout(*control, element);
        // The layout element also serves as the button's first data.
        control->LoadControlData(element);
        Group(*control, element);
        return control.release();
    }
    if (name == kComboBoxControl) {
        auto control = std::make_unique<CFdtComboBoxControl>(GetControlIdAttribute(element), view, controller, tips);
        Width(*control, element, false);
        Lines(*control, element);
        control->Create();
        const bool enabled = ReadOnly(*control, element);
        if (QComboBox* combo = control->GetComboBox())
            combo->setEnabled(enabled);
        LabelAndTag(*control, element);
        control->SetUnit(GetUnitAttribute(element));
        Layout(*control, element);
        // May follow Create here, because SetChoices refills the list. The combo box then shows no
        // entry until data with a value is loaded.
        control->SetChoices(GetChoiceList(element));
        Group(*control, element);
        return control.release();
    }
    if (name == kImageControl) {
        auto control = std::make_unique<CFdtImageControl>(GetControlIdAttribute(element), view, controller);
        // A path takes precedence; the resource id is read only when there is none.
        if (const std::u16string path = GetImagePathAttribute(element); !path.empty())
            control->SetImagePath(path);
        else
            control->SetResourceId(static_cast<int32_t>(GetResourceIdAttribute(element)));
        const LayoutSize size = GetImageSizeAttribute(element);
        control->SetImageSize(size.width, size.height);
        control->SetActionId(GetActionIdAttribute(element));
        control->Create();
        // Known only after Create. The unique_ptr deletes the control on this return.
        if (!control->HasBitmap())
            return nullptr;
        Layout(*control, element);
        Group(*control, element);
        LabelAndTag(*control, element);
        return control.release();
    }
    if (name == kBitEnumeratedControl) {
        auto control =
            std::make_unique<CFdtBitEnumeratedControl>(GetControlIdAttribute(element), view, controller, tips);
        Lines(*control, element);
        // Has to precede Create, which measures the captions and makes one check box per
        // enumerator.
        control->SetEnumerators(GetBitEnumeratorList(element));
        control->Create();
        LabelAndTag(*control, element);
        Layout(*control, element);
        // ReadOnly marks the control and its result sets the boxes in one step. It needs the
        // boxes, so it comes after Create.
        control->EnableCheckBoxes(ReadOnly(*control, element));
        control->SetValidator(Validator(element, controller));
        Group(*control, element);
        return control.release();
    }
    if (name == kCaptionControl) {
        auto control = std::make_unique<CFdtCaptionControl>(GetControlIdAttribute(element), view, controller);
        Width(*control, element, false);
        Height(*control, element, false);
        control->Create();
        LabelAndTag(*control, element);
        Layout(*control, element);
        Group(*control, element);
        return control.release();
    }
    if (name == kStaticTextControl) {
        auto control = std::make_unique<CFdtStaticTextControl>(GetControlIdAttribute(element), view, controller);
        Width(*control, element, false);
        Height(*control, element, false);
        // Label lines apply to static text but are not read for a caption.
        Lines(*control, element);
        control->Create();
        LabelAndTag(*control, element);
        Layout(*control, element);
        Group(*control, element);
        return control.release();
    }
    if (name == kOptionControl) {
        auto control = std::make_unique<CFdtOptionControl>(GetControlIdAttribute(element), view, controller, tips);
        Lines(*control, element);
        // Has to precede Create, which makes one button per choice and checks the one that
        // SetChoices left selected.
        control->SetChoices(GetChoiceList(element));
        control->Create();
        LabelAndTag(*control, element);
        Layout(*control, element);
        control->EnableButtons(ReadOnly(*control, element));
        Group(*control, element);
        return control.release();
    }
    if (name == kIPAddressControl) {
        auto control = std::make_unique<CFdtIPAddressControl>(GetControlIdAttribute(element), view, controller, tips);
        control->Create();
        LabelAndTag(*control, element);
        Layout(*control, element);
        const bool enabled = ReadOnly(*control, element);
        if (QWidget* address = control->GetAddressWindow())
            address->setEnabled(enabled);
        Group(*control, element);
        // Comes last, so the element is loaded as data into a control whose label, layout and
        // read-only state are already set.
        control->LoadControlData(element);
        return control.release();
    }
    return custom != nullptr ? custom->CreateControl(element, view, controller) : nullptr;
}

} // namespace uiframework
