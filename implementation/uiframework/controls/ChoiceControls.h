/*
 * Declares controls that keep their entries beside the widgets showing them. They are used in the
 * same order: Create makes the widgets, LoadControlData applies new data as often as it comes, and
 * the On... handlers take the user's input and fire the event. The widgets are children of the
 * view's window and may be deleted with it, so they are held by QPointer and checked for null
 * before use.
 */
#pragma once
// Controls whose value is picked from a fixed set: a drop-down list, a group of option buttons, and
// a group of check boxes that together edit one unsigned 32-bit value.
#include "implementation/uiframework/controls/FdtControlBase.h"
#include "implementation/uiframework/controls/OptionButton.h"
#include "implementation/uiframework/core/Choice.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace uiframework {

class IValidator;

// Shows the choices in a drop-down list. Unlike the two groups below it can work on windows made
// elsewhere, and its choices may be replaced after Create.
class CFdtComboBoxControl : public CFdtControlBase {
public:
    static constexpr int kDropDownRows = 11;

    CFdtComboBoxControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                        bool iconTooltips = false);
    ~CFdtComboBoxControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    void SetChoices(const CChoiceCollection& choices);
    void SetUnit(const std::u16string& unit);
    // Binds the control to existing windows; a disabled combo box makes the control read-only.
    void Attach(QWidget* label, QWidget* icon, QComboBox* combo, QWidget* unit);
    void UpdateStatus();
    // The user picked the list position.
    void OnSelectionChange(int index);

    QComboBox* GetComboBox() const { return combo_; }
    QWidget* GetLabelWindow() const { return label_; }
    QWidget* GetIconWindow() const { return icon_; }
    const CChoiceCollection& GetChoices() const { return choices_; }

private:
    void FillList();

    // Null before Create or Attach and once the widget has been deleted.
    QPointer<QComboBox> combo_;
    CChoiceCollection choices_;
    // Set while LoadControlData runs; OnSelectionChange then returns at once.
    bool eventsBlocked_ = false;
    // Context object of the connection to the combo box. Deleting it disconnects the handler,
    // which matters when an attached combo box outlives the control.
    std::unique_ptr<QObject> receiver_;
};

// Shows each choice as a button of its own. The selected entry of choices_ is the value, and the
// buttons are set to match it.
class CFdtOptionControl : public CFdtControlBase {
public:
    CFdtOptionControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                      bool iconTooltips = false);
    ~CFdtOptionControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    // Without a selected choice, the first is selected.
    void SetChoices(const CChoiceCollection& choices);
    void EnableButtons(bool enable);
    void UpdateStatus();
    // A button was clicked and is checked now.
    void OnButtonClicked(QAbstractButton* button);

    const std::vector<QPointer<COptionButton>>& GetButtons() const { return buttons_; }
    QWidget* GetIconWindow() const { return icon_; }
    const CChoiceCollection& GetChoices() const { return choices_; }

private:
    void CheckSelected();

    CChoiceCollection choices_;
    // In the order of the choices; the position is also the button's id in group_.
    std::vector<QPointer<COptionButton>> buttons_;
    // Lets one button at most be checked by clicks and passes the clicks on. It does not own the
    // buttons.
    std::unique_ptr<QButtonGroup> group_;
    bool eventsBlocked_ = false;
    int spacing_ = 10;
};

// Edits single bits of value_, which the boxes only display. Bits that no enumerator covers are
// kept when a box is clicked.
class CFdtBitEnumeratedControl : public CFdtControlBase {
public:
    CFdtBitEnumeratedControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                             bool iconTooltips = false);
    ~CFdtBitEnumeratedControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    // Boxes and enumerators are matched by position, so a new list needs another Create.
    void SetEnumerators(const CBitEnumeratorList& list) { enumerators_ = list; }
    void EnableCheckBoxes(bool enable);
    // Takes ownership. Null is allowed and turns validation off.
    void SetValidator(std::unique_ptr<IValidator> validator);
    void UpdateStatus();
    // A check box was clicked.
    void OnCheckBoxClicked(int index);

    uint32_t GetValue() const { return value_; }
    const std::vector<QPointer<QCheckBox>>& GetCheckBoxes() const { return boxes_; }
    QWidget* GetIconWindow() const { return icon_; }

private:
    void UpdateCheckBoxes();
    bool ValidateValue();

    uint32_t value_ = 0;
    bool eventsBlocked_ = false;
    CBitEnumeratorList enumerators_;
    std::unique_ptr<IValidator> validator_;
    // Error text of the last validation, empty if it succeeded.
    std::u16string validationMessage_;
    int spacing_ = 10;
    // Set by Create from the captions and used for the width of all boxes.
    int widestCaption_ = 0;
    std::vector<QPointer<QCheckBox>> boxes_;
};

} // namespace uiframework
