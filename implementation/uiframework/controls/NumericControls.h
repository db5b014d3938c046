#pragma once
// Text controls with an input filter: numbers by value type and edit format (a hexadecimal entry
// is handed on as decimal text), and packed ASCII.
#include "implementation/uiframework/controls/TextControl.h"

#include <memory>

namespace uiframework {

class CNumericInputFilter;
class CPackedAsciiTable;

class CFdtNumericControl : public CFdtTextControl {
public:
    CFdtNumericControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                       bool iconTooltips = false);
    ~CFdtNumericControl() override;

    std::u16string GetTypeName() override;
    // Trims "value" in the element itself, loads as the text control, then takes "valueType" and
    // "editFormat" when present.
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void SetValueType(const std::u16string& valueType);
    void SetEditFormat(const std::u16string& editFormat);
    bool OnChar(char16_t character) override;
    void Commit() override;
    const CNumericInputFilter& GetFilter() const { return *filter_; }

protected:
    std::optional<std::u16string> EventText(const std::u16string& windowText) override;

private:
    std::unique_ptr<CNumericInputFilter> filter_;
    // The semantic error shown is the control's own: a hexadecimal text that did not convert.
    bool conversionError_ = false;
};

class CFdtPackedAsciiControl : public CFdtTextControl {
public:
    CFdtPackedAsciiControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                           bool iconTooltips = false);
    ~CFdtPackedAsciiControl() override;

    std::u16string GetTypeName() override;
    void Create() override;
    bool Attach(QWidget* label, QWidget* icon, QLineEdit* edit, QWidget* unit) override;
    bool OnChar(char16_t character) override;
    // Only a clipboard text of allowed characters goes in.
    bool OnPaste() override;

private:
    void UpperCaseInput();

    std::unique_ptr<CPackedAsciiTable> table_;
};

} // namespace uiframework
