#pragma once
// A station-address entry on an editable combo box of a view: the owner lists the addresses that
// may be chosen; the box accepts only a listed text, shows the result with a status icon and a
// tool tip beside it, and reports to its owner through CCustomComboBoxCallbackBase.
#include <QComboBox>
#include <QPointer>

#include <memory>
#include <string>


class QObject;
class QWidget;

namespace uiframework {
class IApplicationView;
class ITextResource;
class IUIController;
} // namespace uiframework

namespace ui {

class CCustomComboBoxCallbackBase {
public:
    virtual ~CCustomComboBoxCallbackBase() = default;
    // The box holds a listed value that the user chose or confirmed.
    virtual void OnValueAccepted(int id) = 0;
    virtual bool IsValueModified(int id) = 0;
    // The box's validity after every check.
    virtual void OnValueState(int id, bool valid) = 0;
    // An owner's further check of a listed value.
    virtual bool ValidateValue(int, std::u16string&) { return true; }
};

class CCustomComboBoxControl {
public:
    // Icons of the framework's icon set the box shows.
    static constexpr int kIconInvalid = 30;
    static constexpr int kIconModified = 31;
    static constexpr int kIconNeutral = 34;

    CCustomComboBoxControl(CCustomComboBoxCallbackBase* callback, uiframework::IApplicationView* toolTipOwner, int id);
    ~CCustomComboBoxControl();
    CCustomComboBoxControl(const CCustomComboBoxControl&) = delete;
    CCustomComboBoxControl& operator=(const CCustomComboBoxControl&) = delete;

    // Binds the box to its icon window (may be null) and its combo box.
    void Attach(QWidget* icon, QComboBox* combo);
    void SetTextProvider(uiframework::ITextResource* provider) { textProvider_ = provider; }
    // Adds the value's decimal text with the value as the entry's data; the entry's index.
    int AddAddress(unsigned long value);
    void ResetContent();
    // Selects the entry (-1 clears the selection) and handles it as a selection change.
    void SelectIndex(int index);
    // Selects the entry whose text is exactly `text` (none: clears the selection), as SelectIndex.
    void SelectText(const std::u16string& text);
    bool Validate(std::u16string& message);
    bool Validate();
    const std::u16string& GetText() const { return text_; }
    void UpdateStatus();
    void Enable(bool enable);
    bool IsEnabled() const;
    QComboBox* GetComboBox() const { return combo_; }
    QWidget* GetIconWindow() const { return icon_; }
    bool IsAttached() const { return attached_; }
    // The controller of the owning view (null when the owner is no framework view).
    uiframework::IUIController* GetController() const;

    // Handlers of the combo box's notifications.
    void OnSelChange();
    void OnEditChange();
    void OnKillFocus();
    void OnEnter();
    void OnDropDown();

private:
    void Commit();

    CCustomComboBoxCallbackBase* callback_;
    uiframework::IApplicationView* toolTipOwner_;
    int id_;
    uiframework::ITextResource* textProvider_ = nullptr;
    QPointer<QWidget> icon_;
    bool attached_ = false;
    std::u16string text_;
    QPointer<QComboBox> combo_;
    std::unique_ptr<QObject> receiver_;
};

} // namespace ui
