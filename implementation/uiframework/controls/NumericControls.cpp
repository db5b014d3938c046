/*
 * Narrows what the text control accepts: numbers are checked against a value type and an edit
 * format, and packed ASCII against a character table with letters put into upper case. The base
 * control's event filter calls OnChar for typed characters, where true swallows the key. On a
 * commit the base calls EventText, where a hexadecimal entry becomes decimal text or is held back
 * with a semantic error.
 */
#include "implementation/uiframework/controls/NumericControls.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/InputFilters.h"
#include "implementation/uiframework/core/LayoutTexts.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace uiframework {

CFdtNumericControl::CFdtNumericControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                                       bool iconTooltips)
    : CFdtTextControl(controlId, view, controller, iconTooltips), filter_(std::make_unique<CNumericInputFilter>())
{
}

CFdtNumericControl::~CFdtNumericControl() = default;

std::u16string CFdtNumericControl::GetTypeName() { return std::u16string(layout::kNumericControl); }

void CFdtNumericControl::LoadControlData(const msxml::XmlNode& element)
{
    // Written back into the element because the base load below reads the value from there again.
    WriteAttributeValue(element, "", "value", TrimWhiteSpace(ReadXPathValue(element, "./@value", u"")));
    CFdtTextControl::LoadControlData(element);
    // An empty or missing type leaves the filter's present one in force; the same goes for the
    // format below.
    if (const std::u16string type = ReadXPathValue(element, "./@valueType", u""); !type.empty())
        SetValueType(type);
    if (const std::u16string format = ReadXPathValue(element, "./@editFormat", u""); !format.empty())
        SetEditFormat(format);
}

void CFdtNumericControl::SetValueType(const std::u16string& valueType) { filter_->SetValueType(valueType); }
void CFdtNumericControl::SetEditFormat(const std::u16string& editFormat) { filter_->SetEditFormat(editFormat); }

bool CFdtNumericControl::OnChar(char16_t character)
{
    QLineEdit* edit = GetEdit();
    if (edit == nullptr)
        return false;
    // The filter needs the range that the character would replace. With 34 selected in 12345 it is
    // 2 to 4; without a selection both ends are the cursor position.
    int start = edit->cursorPosition();
    int end = start;
    if (edit->hasSelectedText()) {
        start = edit->selectionStart();
        end = start + static_cast<int>(edit->selectedText().size());
    }
    // The answer is reversed: true here means that the key is swallowed.
    return !filter_->Accepts(edit->text().toStdU16String(), start, end, character);
}

void CFdtNumericControl::Commit()
{
    // Lifts just the error this control set itself, so one that came with the data stays. It must
    // precede the base commit, which may set a new one through EventText.
    if (conversionError_) {
        conversionError_ = false;
        ClearSemanticError();
    }
    CFdtTextControl::Commit();
}

std::optional<std::u16string> CFdtNumericControl::EventText(const std::u16string& windowText)
{
    if (filter_->GetFormatKind() != CNumericInputFilter::FormatKind::Hexadecimal)
        return windowText;
    try {
        // An entry of 1F is handed on as 31.
        return CConversions::from_uint64(CConversions::to_unsigned_long(windowText, 16));
    } catch (const std::exception& error) {
        // Not a 32-bit hexadecimal number: nothing goes to the edit model; the field shows why.
        const std::string message = error.what();
        SetSemanticError(std::u16string(message.begin(), message.end()));
        // Marks the error as the control's own, so the next commit clears it. The empty result
        // makes the base commit stop before it fires an event.
        conversionError_ = true;
        UpdateStatus();
        return std::nullopt;
    }
}

CFdtPackedAsciiControl::CFdtPackedAsciiControl(int32_t controlId, IApplicationView* view,
                                               IUIController* controller, bool iconTooltips)
    : CFdtTextControl(controlId, view, controller, iconTooltips), table_(std::make_unique<CPackedAsciiTable>())
{
}

CFdtPackedAsciiControl::~CFdtPackedAsciiControl() = default;

std::u16string CFdtPackedAsciiControl::GetTypeName() { return std::u16string(layout::kPackedAsciiControl); }

void CFdtPackedAsciiControl::UpperCaseInput()
{
    QLineEdit* edit = GetEdit();
    if (edit == nullptr)
        return;
    // The edit shows letters in upper case, as they are typed or pasted.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so its place is kept and restored. It does not emit
        // textEdited, so this handler does not call itself.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        // setText also clears the modified mark, without which Commit would send nothing.
        edit->setModified(true);
        edit->setCursorPosition(cursor);
    });
}

void CFdtPackedAsciiControl::Create()
{
    if (attached_)
        return;
    // The base creates the edit, which must exist before the upper-case handler can be connected.
    CFdtTextControl::Create();
    UpperCaseInput();
}

bool CFdtPackedAsciiControl::Attach(QWidget* label, QWidget* icon, QLineEdit* edit, QWidget* unit)
{
    const bool hasUnit = CFdtTextControl::Attach(label, icon, edit, unit);
    UpperCaseInput();
    return hasUnit;
}

bool CFdtPackedAsciiControl::OnChar(char16_t character) { return !table_->IsAllowed(character); }

bool CFdtPackedAsciiControl::OnPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard without text refuses the paste.
    if (data == nullptr || !data->hasText())
        return false;
    return table_->IsAllowedText(data->text().toStdU16String());
}

} // namespace uiframework
